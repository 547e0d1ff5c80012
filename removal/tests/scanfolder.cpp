// SPDX-License-Identifier: MIT
#include "scanfolder.h"

#include "direnum.h"
#include "fileops.h"
#include "textutil.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace TestSupport {

namespace {

// Builds random import folders of script files, writes them to disk and reads them back so that
// two scans can be compared on equal copies. One generator fills its name pools once, then
// assembles each file from headers, bodies and end markers, with header names going into a shared
// record. That record leaves with the finished folder and later steers which item is chosen for
// deletion. Every choice draws from the caller's engine, so adding, dropping or reordering a draw
// changes everything that follows for a given seed.
class TGenerator final {
public:
    TGenerator(std::mt19937& random, int files)
        : random_(random)
    {
        // The pool grows with the folder but never falls below eight: 3 files give 8 numbered
        // names, 2000 files give 1000. The fixed names below are added on top.
        const int items = std::max(8, files / 2);
        for (int i = 0; i < items; ++i)
            items_.push_back("Teil" + std::to_string(i));
        // Names that are another's prefix, carry a blank, are too long to be stored whole,
        // or appear inside texture names.
        items_.insert(items_.end(),
            { "Tisch", "Tisch1", "Tisch10", "my item", "Sessel", "sessel2",
                "EinSehrLangerBlockNameDerLaengerAlsSechsundvierzigZeichenIst", "Holz" });
        // A small pool makes different blocks name the same textures. "Teil1" and "tisch.srf" also
        // overlap with item names.
        const char* shared[] = { "holz", "eiche.jpg", "Stoff.BMP", "bezug", "a b.jpg", "Teil1", "tisch.srf",
            "glas.jpeg", "x.srf.bmp", "  ", "metall" };
        for (const char* name : shared)
            shared_.emplace_back(name);
    }

    // Call this once per generator, because the record of used names is moved out at the end.
    TScanFolder Generate(int files)
    {
        TScanFolder folder;
        for (int f = 0; f < files; ++f) {
            TScanFile file;
            file.Name = FileName(f);
            // Of 100 rolls, 2 give a directory, 3 a file without a brace and 95 an ordinary
            // script, a tenth of which become read-only. A directory keeps its script-like name
            // and has no bytes.
            const int roll = Below(100);
            if (roll < 2) {
                file.Kind = TScanFile::TKind::Directory;
            } else if (roll < 5) {
                file.Name = "plain" + std::to_string(f) + ".uni"; // no brace: never opened
                file.Bytes = ScriptFile();
            } else {
                file.Bytes = ScriptFile();
                if (Below(100) < 10)
                    file.Kind = TScanFile::TKind::ReadOnlyFile;
            }
            folder.Files.push_back(std::move(file));
        }
        folder.Items = items_;
        // Must come after the loop, since every header written there adds to this list.
        folder.Used = std::move(used_);
        return folder;
    }

private:
    // Both bounds are inclusive, so the result is 0 to n - 1 and n must be at least 1. For the
    // same reason Pick needs a non-empty pool.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T> const T& Pick(const std::vector<T>& from)
    {
        return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))];
    }

    std::string FileName(int f)
    {
        // Every form holds an opening brace and the file's index, which keeps names within a
        // folder distinct; index 7 may give "x{7.uni" or "7{}.UNI".
        switch (Below(4)) {
        case 0:
            return "Katalog{" + std::to_string(f) + "}.uni";
        case 1:
            return "x{" + std::to_string(f) + ".uni";
        case 2:
            return std::to_string(f) + "{}.UNI";
        default:
            return "Moebel" + std::to_string(f) + "{a}.uni";
        }
    }

    std::string MixCase(std::string text)
    {
        // The mode is drawn once per text: 0 keeps the spelling, 1 raises all letters, 2 lowers
        // all, and 3 raises each character with an even chance. Only mode 3 draws again per
        // character.
        const int mode = Below(4);
        for (char& c : text) {
            if (mode == 1 || (mode == 3 && Chance(50)))
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            else if (mode == 2)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    }

    std::string Blanks()
    {
        // The empty form is listed twice, so a third of the calls add nothing.
        static const char* forms[] = { "", "", " ", "  ", "\t", " \t " };
        return forms[Below(6)];
    }

    std::string Header(const std::string& item)
    {
        // Recorded in the pool's own spelling before a form is chosen, so items whose header comes
        // out malformed are listed too, and repeated headers give repeated entries.
        used_.push_back(item);
        const std::string prefix = Chance(80) ? "furn" : "serv";
        const std::string name = MixCase(prefix) + MixCase(item);
        // Each odd form has a chance of 1 in 14; the plain one takes the remaining 6.
        switch (Below(14)) {
        case 0:
            return MixCase("function") + Blanks() + " " + name + Blanks() + "(pos, rot)";
        case 1:
            return "\t" + MixCase("function") + "\t" + name + " ( )";
        case 2:
            return "function " + name; // no "(": an empty header name
        case 3:
            return "function" + name + "()"; // found by the header test, not collected
        case 4:
            return "function " + name + "x()"; // another item
        case 5:
            return "local function " + name + "()";
        case 6:
            return "function " + name + "(";
        case 7:
            return "function " + name + " x()";
        default:
            return "function " + name + "()";
        }
    }

    std::string TextureName()
    {
        if (Chance(45))
            return Pick(shared_);
        std::string name = "t" + std::to_string(Below(4000));
        switch (Below(7)) {
        case 0:
            name += ".jpg";
            break;
        case 1:
            name += ".BMP";
            break;
        case 2:
            // With the "t" and its number, the name is 47 to 69 characters long.
            name = "Lang_" + std::string(static_cast<std::size_t>(40 + Below(20)), 'q') + name;
            break;
        case 3:
            // The blank goes after the first letter, so "t12" becomes "t 12".
            name.insert(1, " ");
            break;
        default:
            break;
        }
        return name;
    }

    std::string Reference()
    {
        const std::string marker = Chance(70) ? MixCase("__furntex") : MixCase("RoomAddTexMat");
        // Either name may be empty, which leaves a bare pair of quotes in the reference.
        std::string texture = Chance(5) ? std::string() : TextureName();
        std::string surface = Chance(5) ? std::string() : TextureName();
        if (Chance(3))
            return Blanks() + marker + "(\"" + texture + "\"), \"" + surface
                + "\",0);"; // blank in a separator
        // A typical result is __furntex("holz"),"metall",0); and one in ten carries an item name
        // in a trailing comment, where it is no header.
        return Blanks() + marker + Blanks() + "(\"" + texture + "\"),\"" + surface + "\","
            + std::to_string(Below(3)) + ");" + (Chance(10) ? " // " + Pick(items_) : std::string());
    }

    std::vector<std::string> Body()
    {
        std::vector<std::string> lines;
        // Zero is possible and leaves a header with nothing beneath it.
        const int count = Below(7);
        for (int i = 0; i < count; ++i) {
            const int roll = Below(100);
            if (roll < 55) {
                lines.push_back(Reference());
            } else if (roll < 62) {
                // A reference broken over two lines.
                const std::string whole = Reference();
                // The cut may fall anywhere, even inside a name or at either end, where one of the
                // two lines is empty.
                const std::size_t cut = static_cast<std::size_t>(Below(static_cast<int>(whole.size()) + 1));
                lines.push_back(whole.substr(0, cut));
                lines.push_back(whole.substr(cut));
            } else if (roll < 70) {
                lines.push_back("\tFurnSetSize(120, 80, 45)");
            } else if (roll < 75) {
                lines.push_back(Blanks());
            } else if (roll < 78) {
                std::string lineOfMany;
                // 20 to 119 references share one line, giving a very long line with many names.
                const int refs = 20 + Below(100);
                for (int r = 0; r < refs; ++r)
                    lineOfMany += Reference() + " ";
                lines.push_back(lineOfMany);
            } else if (roll < 81) {
                lines.push_back(Header(Pick(items_))); // a header inside a body
            } else {
                lines.push_back("\tFurnAddBox(0, 0, 0, 1, 1, 1); // " + MixCase(Pick(items_)));
            }
        }
        return lines;
    }

    std::string EndMarker()
    {
        switch (Below(10)) {
        case 0:
            return "FurnEnd();";
        case 1:
            return "  furn end ( ) ; // Ende";
        case 2:
            return "furnend()trailing";
        case 3:
            return "\tFURNEND()";
        default:
            return "furnend()";
        }
    }

    std::string LineEnd()
    {
        // Drawn anew for each line, so one file can mix all three endings; six in eight are CR LF.
        switch (Below(8)) {
        case 0:
            return "\n";
        case 1:
            return "\r";
        default:
            return "\r\n";
        }
    }

    std::string ScriptFile()
    {
        std::vector<std::string> lines;
        if (Chance(30))
            lines.push_back("; Katalog\tKommentar");
        // About half the files hold a single block: 40% directly, plus one in six of the other
        // 60%.
        const int blocks = Chance(40) ? 1 : 1 + Below(6);
        for (int b = 0; b < blocks; ++b) {
            lines.push_back(Header(Pick(items_)));
            for (auto& line : Body())
                lines.push_back(std::move(line));
            // Without its end marker, a block runs on into the next header or to the end of the
            // file.
            if (!Chance(6))
                lines.push_back(EndMarker());
            if (Chance(30))
                lines.push_back(Blanks());
        }
        if (Chance(10))
            lines.push_back(Header(Pick(items_))); // a header on the last line
        std::string text;
        for (const auto& line : lines)
            text += line + LineEnd();
        if (Chance(30) && !text.empty())
            text.pop_back(); // no line end at the end (or a CR left of CR LF)
        return text;
    }

    // A reference to the caller's engine, which must outlive the generator; the caller's later
    // draws continue from where generation stopped.
    std::mt19937& random_;
    std::vector<std::string> items_;
    std::vector<std::string> shared_;
    std::vector<std::string> used_;
};

} // namespace

void TScanFolder::WriteInto(const TPrefixFixture& fx) const
{
    // The parent folder has to exist before the link is created in it.
    fx.MakeDir("Import");
    for (const TScanFile& file : Files) {
        const std::string relative = "Import/" + file.Name;
        switch (file.Kind) {
        case TScanFile::TKind::Directory:
            fx.MakeDir(relative);
            break;
        case TScanFile::TKind::BrokenLink:
            // The target is relative and is not created here, so the link dangles and opening it
            // fails.
            std::filesystem::create_symlink("nowhere", fx.Host(relative));
            break;
        case TScanFile::TKind::ReadOnlyFile:
            // The bytes are written first, because the file refuses writing once it is read-only.
            TPrefixFixture::MakeReadOnly(fx.Write(relative, file.Bytes));
            break;
        case TScanFile::TKind::File:
            fx.Write(relative, file.Bytes);
            break;
        }
    }
}

std::string TScanFolder::PickItem(std::mt19937& random) const
{
    // Mostly a name some header carries, so that most deletions find something.
    const std::vector<std::string>& from
        = Used.empty() || std::uniform_int_distribution<int>(0, 3)(random) == 0 ? Items : Used;
    const std::string& item = from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    // The registry's spelling need not be the script's.
    return std::uniform_int_distribution<int>(0, 3)(random) == 0 ? Platform::LowerAscii(item) : item;
}

TScanFolder GenerateScanFolder(std::mt19937& random, int files)
{
    return TGenerator(random, files).Generate(files);
}

std::vector<std::string> Enumerated(const TPrefixFixture& fx)
{
    // Left unsorted on purpose of comparison: two folders count as alike only if they list their
    // entries in the same order.
    std::vector<std::string> names;
    Platform::TDirEnumeration entries(fx.Host("Import"), "*.*", false);
    Platform::TSearchRec rec;
    while (entries.Next(rec))
        names.push_back(rec.Name);
    return names;
}

std::map<std::string, std::string> Contents(const TPrefixFixture& fx)
{
    // Keyed by name, so two folders compare equal whatever order the directory lists them in.
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(fx.Host("Import"))) {
        const std::string name = entry.path().filename().string();
        // Links are tested first because is_directory follows them, and a dangling one would
        // otherwise reach the read below.
        if (entry.is_symlink())
            contents[name] = "<link>";
        else if (entry.is_directory())
            contents[name] = "<dir>";
        else
            contents[name] = Platform::ReadFileBytes(entry.path());
    }
    return contents;
}

} // namespace TestSupport
