// SPDX-License-Identifier: MIT
#include "reporter.h"

#include "exitcodes.h"
#include "itemresolver.h"
#include "output.h"

#include "qtext.h"
#include "textutil.h"

#include <QJsonDocument>

namespace Cli {

void TReporter::Message(std::string_view cp1252)
{
    console_.Err << "zorvik-cli: " << Shown(cp1252) << '\n';
}

void TReporter::Document(const QJsonObject& document)
{
    console_.Out << QJsonDocument(document).toJson(QJsonDocument::Indented).toStdString();
}

int TReporter::Fail(int code, std::string_view cp1252, const QJsonObject& details)
{
    Message(cp1252);
    if (json_) {
        QJsonObject error = details;
        error["code"] = code;
        error["message"] = JsonText(cp1252);
        Document(QJsonObject { { "error", error } });
    }
    return code;
}

QJsonObject ItemJson(const TListedItem& listed)
{
    return QJsonObject {
        { "kind", KindName(listed.Kind) },
        { "valueName", JsonText(listed.Item->ValueName) },
        { "blockName", JsonText(listed.Item->BlockName) },
        { "displayText", JsonText(listed.Item->DisplayText) },
    };
}

std::string ItemLine(const TListedItem& listed)
{
    return std::string(KindName(listed.Kind)) + '\t' + Shown(listed.Item->ValueName) + '\t' + "\""
        + Shown(listed.Item->DisplayText) + "\"";
}

QJsonArray BlockRefsJson(const std::vector<TBlockRef>& refs)
{
    QJsonArray array;
    for (const TBlockRef& ref : refs)
        array.append(
            QJsonObject { { "block", JsonText(ref.HeaderName) }, { "script", JsonText(ref.ScriptPath) } });
    return array;
}

std::string BlockRefsText(const std::vector<TBlockRef>& refs)
{
    std::string text;
    for (const TBlockRef& ref : refs) {
        if (!text.empty())
            text += ", ";
        text += Shown(ref.HeaderName) + " (" + Shown(ref.ScriptPath) + ")";
    }
    return text;
}

std::optional<std::vector<TListedItem>> ResolveAll(
    const TInstallation& installation, const QStringList& texts, TReporter& reporter)
{
    std::vector<TListedItem> items;
    for (const QString& text : texts) {
        const std::string cp1252 = Platform::FromQString(text);
        const TResolvedItem resolved = ResolveItem(installation.Items(), cp1252);
        if (resolved.Result == TResolution::Found) {
            items.push_back(resolved.Item);
            continue;
        }
        const bool ambiguous = resolved.Result == TResolution::Ambiguous;
        std::string message = (ambiguous ? "ambiguous item \"" : "unknown item \"") + cp1252 + "\"";
        message += resolved.Candidates.empty() ? (ambiguous ? "" : "; `zorvik-cli list` shows every item")
                                               : (ambiguous ? "; it names:" : "; did you mean:");
        reporter.Message(message);
        for (const TListedItem& candidate : resolved.Candidates)
            reporter.Err() << "  " << ItemLine(candidate) << '\n';
        if (reporter.Json()) {
            QJsonArray candidates;
            for (const TListedItem& candidate : resolved.Candidates)
                candidates.append(ItemJson(candidate));
            QJsonObject error { { "code", kExitUsage }, { "message", JsonText(message) },
                { "item", JsonText(cp1252) }, { "candidates", candidates } };
            reporter.Document(QJsonObject { { "error", error } });
        }
        return std::nullopt;
    }
    return items;
}

} // namespace Cli
