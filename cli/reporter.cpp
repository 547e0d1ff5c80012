// SPDX-License-Identifier: MIT
#include "reporter.h"

#include "exitcodes.h"
#include "itemresolver.h"
#include "output.h"

#include "clitexts.h"
#include "jsonwriter.h"
#include "textutil.h"

namespace Cli {

// Puts a run's results and failures into words. CP1252 text goes through Shown on its way to the
// terminal and through JsonText on its way into a document. Fail and ResolveAll report alike: the
// message goes to standard error first, then, with --json, Document prints an "error" object on
// standard output. ResolveAll comes before a command's work and stops at the first text that does
// not name one item.
void TReporter::Message(std::string_view cp1252)
{
    console_.Err << "zorvik-cli: " << Shown(cp1252) << '\n';
}

void TReporter::Document(const TJson& document)
{
    // An ordered object keeps the order of insertion, so "format" stays first whatever the other
    // members are called.
    nlohmann::ordered_json ordered = nlohmann::ordered_json::object();
    ordered["format"] = kJsonFormat;
    for (auto it = document.begin(); it != document.end(); ++it)
        ordered[it.key()] = it.value();
    console_.Out << Removal::IndentedJson(ordered);
}

int TReporter::Fail(int code, std::string_view cp1252, const TJson& details)
{
    Message(cp1252);
    if (json_) {
        // A copy of the caller's details, where "code" and "message" replace members of the same
        // name.
        TJson error = details;
        error["code"] = code;
        error["message"] = JsonText(cp1252);
        Document(TJson { { "error", error } });
    }
    return code;
}

TJson ItemJson(const TListedItem& listed)
{
    return TJson {
        { "kind", KindName(listed.Kind) },
        { "valueName", JsonText(listed.Item->ValueName()) },
        { "blockName", JsonText(listed.Item->BlockName()) },
        { "displayText", JsonText(listed.Item->DisplayText()) },
    };
}

std::string ItemLine(const TListedItem& listed)
{
    return std::string(KindName(listed.Kind)) + '\t' + Shown(listed.Item->ValueName()) + '\t' + "\""
        + Shown(listed.Item->DisplayText()) + "\"";
}

TJson BlockRefsJson(const std::vector<TBlockRef>& refs)
{
    // Made an array from the start, so that no references give [] and not null.
    TJson array = TJson::array();
    for (const TBlockRef& ref : refs)
        array.push_back(
            TJson { { "block", JsonText(ref.HeaderName) }, { "script", JsonText(ref.ScriptPath) } });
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
    TInstallation& installation, const std::vector<std::string>& texts, TReporter& reporter)
{
    std::vector<TListedItem> items;
    for (const std::string& text : texts) {
        const std::string cp1252 = Platform::Utf8ToCp1252(text);
        // A value name is looked up in the keys; the sorted lists only when it is none, or
        // not one alone, or a display text.
        if (const auto found = installation.FindValue(cp1252)) {
            items.push_back(*found);
            continue;
        }
        // Reached only when FindValue found nothing.
        const TResolvedItem resolved = ResolveItem(installation.Items(), cp1252);
        if (resolved.Result == TResolution::Found) {
            items.push_back(resolved.Item);
            continue;
        }
        // Any result other than Found and Ambiguous is reported as an unknown item.
        const bool ambiguous = resolved.Result == TResolution::Ambiguous;
        const std::string message
            = Texts::Fill(ambiguous ? Texts::TxtCliAmbiguousItem : Texts::TxtCliUnknownItem, { cp1252 });
        // The lines below name the candidates; the JSON document lists them.
        std::string shown = message;
        // Only the terminal text gets a hint at its end. The document keeps the bare message,
        // since its "candidates" member says the rest.
        if (!resolved.Candidates.empty())
            shown += "; " + Texts::Txt(ambiguous ? Texts::TxtCliItNames : Texts::TxtCliDidYouMean);
        else if (!ambiguous)
            shown += "; " + Texts::Txt(Texts::TxtCliSeeList);
        reporter.Message(shown);
        for (const TListedItem& candidate : resolved.Candidates)
            reporter.Err() << "  " << ItemLine(candidate) << '\n';
        if (reporter.Json()) {
            TJson candidates = TJson::array();
            for (const TListedItem& candidate : resolved.Candidates)
                candidates.push_back(ItemJson(candidate));
            // The caller gets no exit code from here, only nullopt, and has to end with kExitUsage
            // itself to agree with this "code".
            TJson error { { "code", kExitUsage }, { "message", JsonText(message) },
                { "item", JsonText(cp1252) }, { "candidates", candidates } };
            reporter.Document(TJson { { "error", error } });
        }
        return std::nullopt;
    }
    // One item per text, in the order of texts; two texts that name the same item give it twice.
    return items;
}

} // namespace Cli
