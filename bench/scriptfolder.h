// SPDX-License-Identifier: MIT
#pragma once

// The import folder the script scan benchmarks run on: 2,000 candidate script files of
// about 25 KB each (CR LF), every block with its own texture names and a few shared ones.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Bench {

struct TScriptFolder {
    std::vector<std::filesystem::path> Files;
    std::size_t Bytes = 0;
    std::size_t Blocks = 0;
};

// Writes Katalog{0}.uni to Katalog{1999}.uni into import, which must exist. longLines: the
// second block of every 500th file holds one line of 100 KB, many references on one line
// as generated scripts sometimes hold them.
inline TScriptFolder WriteScriptFolder(const std::filesystem::path& import, bool longLines)
{
    TScriptFolder folder;
    for (int f = 0; f < 2000; ++f) {
        std::string text;
        for (int b = 0; text.size() < 25 * 1024; ++b) {
            const std::string id = std::to_string(f) + "_" + std::to_string(b);
            text += "function furnKatalog" + id + "(pos, rot)\r\n";
            text += "\tFurnSetSize(120, 80, 45);\r\n";
            text += "\t__FurnTex(\"Holz_" + id + ".jpg\"),\"Eiche_" + id + "\",1);\r\n";
            text += "\t__FurnTex(\"Stoff_" + std::to_string(b) + "\"),\"Bezug\",0);\r\n";
            text += "\tRoomAddTexMat(\"Stein_" + id + ".bmp\"),\"Granit\",0);\r\n";
            if (longLines && f % 500 == 0 && b == 1) {
                std::string line = "\t";
                while (line.size() < 100 * 1024)
                    line += "__FurnTex(\"Zier_" + std::to_string(line.size() % 89) + "\"),\"Bezug\",0); ";
                text += line + "\r\n";
            }
            text += "\tFurnAddBox(0, 0, 0, 120, 80, 2); // Platte\r\n";
            text += "FurnEnd();\r\n\r\n";
            ++folder.Blocks;
        }
        folder.Bytes += text.size();
        folder.Files.push_back(import / ("Katalog{" + std::to_string(f) + "}.uni"));
        std::ofstream(folder.Files.back(), std::ios::binary) << text;
    }
    return folder;
}

} // namespace Bench
