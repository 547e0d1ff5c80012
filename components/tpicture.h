// SPDX-License-Identifier: MIT
#pragma once

#include "tgraphic.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

namespace Components {

class TJPEGImage;

// Holds one graphic of a format chosen by file extension, or none.
class TPicture final : public QObject {
    Q_OBJECT

public:
    explicit TPicture(QObject* parent = nullptr);
    ~TPicture() override;

    // Loads a host file: "bmp" and "ico" through Qt, "jpg" and "jpeg" through libjpeg
    // (extension compared ignoring ASCII case). "wmf" and "emf" are claimed but cannot be
    // decoded here. Throws EInvalidGraphic for an unknown extension or undecodable data
    // (EJPEGError for JPEG data), Platform::EFileError when the file cannot be opened or
    // read. The picture keeps its content when loading fails.
    void LoadFromFile(const std::filesystem::path& hostPath);
    void LoadFromFile(const QString& hostPath);

    // Copies the other picture's graphic (an empty one empties this).
    void Assign(const TPicture& other);
    void Clear();

    // Takes over a graphic (nullptr empties).
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    TGraphic* Graphic() const { return graphic_.get(); }
    // The graphic when it is a JPEG, else nullptr.
    TJPEGImage* JpegGraphic() const;

    bool Empty() const { return !graphic_ || graphic_->Empty(); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

signals:
    // A load, an assignment, a replaced graphic or a changed setting of the graphic.
    void Changed(Components::TPicture* sender);

private:
    void NotifyChanged();

    std::unique_ptr<TGraphic> graphic_;
};

} // namespace Components
