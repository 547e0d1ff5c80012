// SPDX-License-Identifier: MIT
// Start-up through the real window over hostile installations: a preview built to cost
// gigabytes or minutes, a preview that is a FIFO or a link to /dev/zero, a hive that
// exists but cannot be read or parsed. The window appears within a bound (a watchdog ends
// the program otherwise), the hostile preview leaves its view empty, and a broken hive is
// named in the message dialog before the program ends as without an installation.

#include "apptestsupport.h"

#include "hostilepictures.h"
#include "tframedimage.h"
#include "tpicture.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ios>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

using AppTest::TAppFixture;
namespace fs = std::filesystem;

namespace {

// Far above what any row needs under the sanitizers; what it guards against is a start-up
// that never ends (a FIFO opened for reading blocks until a writer comes).
constexpr std::chrono::seconds kBound { 120 };

// Ends the test program when the guarded part runs past the bound: a hang inside a
// blocking system call cannot be interrupted from the event loop.
class TWatchdog final {
public:
    explicit TWatchdog(std::string what)
        : what_(std::move(what))
        , thread_([this] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, kBound, [this] { return finished_; })) {
                std::fprintf(stderr, "%s did not end within %lld s\n", what_.c_str(),
                    static_cast<long long>(kBound.count()));
                std::fflush(stderr);
                _exit(1);
            }
        })
    {
    }
    ~TWatchdog()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The first furniture line is "anrichte" (Anrichte05); a picture under JPG\ is found before
// its own preview under BMP\.
fs::path FirstPreview(const SampleHost::TSampleHost& host)
{
    return host.AgencyDir / "JPG" / "__FDlg_Anrichte05.jpg";
}

struct TPreviewCase {
    const char* Name;
    std::function<void(const fs::path& preview)> Plant;
};

class HostilePreviewTest : public TAppFixture, public testing::WithParamInterface<TPreviewCase> { };

TEST_P(HostilePreviewTest, TheWindowAppearsWithTheViewEmpty)
{
    {
        TWatchdog watchdog(std::string("start-up with ") + GetParam().Name);
        Start("en_US.UTF-8", {},
            [](const SampleHost::TSampleHost& host) { GetParam().Plant(FirstPreview(host)); });
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
    }
    auto* furniture = Child<QComboBox>("FurnCombo");
    ASSERT_EQ(furniture->count(), 7);
    EXPECT_EQ(furniture->currentIndex(), 0);
    auto* view = Child<Components::TFramedImage>("MoebelImage");
    EXPECT_TRUE(view->Picture().Empty());
    EXPECT_TRUE(MainForm->isEnabled());
    // The other list is not held up by it.
    EXPECT_FALSE(Child<Components::TFramedImage>("GadgetImage")->Picture().Empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostilePreviewTest,
    testing::Values(
        // 517 bytes declaring 65,500 x 65,500: 8 GB of coefficients for a progressive file.
        TPreviewCase { "JpegDeclaringAHugeSize",
            [](const fs::path& preview) {
                WriteBytes(preview, SampleHost::JpegDeclaringSize(65500, 65500));
            } },
        // 4096 x 4096 in 20,000 scans of a few dozen bytes each: minutes of decoding.
        TPreviewCase { "JpegWithTwentyThousandScans",
            [](const fs::path& preview) {
                WriteBytes(preview, SampleHost::JpegWithScans(4096, 4096, 20000));
            } },
        TPreviewCase { "Fifo", [](const fs::path& preview) { ASSERT_EQ(mkfifo(preview.c_str(), 0600), 0); } },
        TPreviewCase {
            "LinkToDevZero", [](const fs::path& preview) { fs::create_symlink("/dev/zero", preview); } }),
    [](const auto& info) { return std::string(info.param.Name); });

struct THiveCase {
    const char* Name;
    const char* Locale;
    std::function<void(const fs::path& hive)> Plant;
    std::string Reason; // what follows the file in the message
};

class BrokenHiveTest : public TAppFixture, public testing::WithParamInterface<THiveCase> { };

TEST_P(BrokenHiveTest, TheMessageNamesTheFileAndWhyAndTheProgramEnds)
{
    const THiveCase& c = GetParam();
    Start(c.Locale, {}, [&](const SampleHost::TSampleHost& host) {
        fs::remove(host.UserHive);
        c.Plant(host.UserHive);
    });
    const QStringList texts = ShowUntilMessageClosed().Labels;
    const QString file = QString::fromStdString(host.UserHive.string());
    const QString expected
        = QString::fromLatin1(c.Locale[0] == 'd' ? "Die Registrierungsdatei %1 kann nicht gelesen werden: %2"
                                                 : "The registry file %1 cannot be read: %2")
              .arg(file, QString::fromStdString(c.Reason));
    // The dialog breaks long lines over several labels: compare without the white space.
    const auto squeezed = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
    EXPECT_EQ(squeezed(texts.join(QString())).toStdString(), squeezed(expected).toStdString())
        << texts.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenHiveTest,
    testing::Values(THiveCase { "AFolder", "en_US.UTF-8",
                        [](const fs::path& hive) { fs::create_directory(hive); }, "Is a directory" },
        THiveCase { "AFifo", "en_US.UTF-8",
            [](const fs::path& hive) { ASSERT_EQ(mkfifo(hive.c_str(), 0600), 0); }, "not a regular file" },
        THiveCase { "AByteOrderMark", "de_DE.UTF-8",
            [](const fs::path& hive) { WriteBytes(hive, "\xef\xbb\xbfWINE REGISTRY Version 2\n"); },
            "Sie beginnt mit einer Byte-Order-Markierung" },
        THiveCase { "NulBytes", "en_US.UTF-8",
            [](const fs::path& hive) { WriteBytes(hive, std::string("WINE REGISTRY Version 2\n\0\n", 26)); },
            "it holds NUL bytes" },
        THiveCase { "AnotherVersionLine", "en_US.UTF-8",
            [](const fs::path& hive) { WriteBytes(hive, "WINE REGISTRY Version 3\n"); },
            "its first line is not \"WINE REGISTRY Version 2\"" }),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
