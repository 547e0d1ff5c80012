// SPDX-License-Identifier: MIT
// Every command's --json document against the shapes doc/json.md gives, kept beside this
// test in json-documents.json: each member there and no other, of its type.

#include "runcli.h"
#include "samplehost.h"
#include "tempdir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TJson = nlohmann::json;

// Checks what the commands print with --json, both its form and some of its values. Schema holds
// the documented shapes, and Mismatch walks a document and its shape side by side, calling itself
// for members, elements and named shapes, and returns the first difference it meets. The CliJson
// fixture gives each test its own sample prefix and data directory, so the deletion in one test
// does not reach the other.
const TJson& Schema()
{
    // Parsed at the first call and kept until the program ends, so the references handed out stay
    // valid.
    static const TJson schema = TJson::parse(TestSupport::ReadAll(ZORVIK_JSON_SCHEMA));
    return schema;
}

// Where value differs from shape, "" when it does not.
std::string Mismatch(const TJson& value, const TJson& shape, const std::string& where)
{
    // A string names either an entry of "shapes", which is followed, or a basic type. A name that
    // is neither fits no value, so a misspelt type in the schema shows up as a mismatch.
    if (shape.is_string()) {
        const std::string type = shape.get<std::string>();
        if (Schema()["shapes"].contains(type))
            return Mismatch(value, Schema()["shapes"][type], where);
        const bool fits = (type == "string" && value.is_string()) || (type == "boolean" && value.is_boolean())
            || (type == "integer" && value.is_number_integer())
            || (type == "string|null" && (value.is_string() || value.is_null()));
        return fits ? "" : where + ": " + value.dump() + " is no " + type;
    }
    if (shape.is_array()) {
        if (!value.is_array())
            return where + ": not an array";
        // The shape's first element describes every element of the value. An empty array passes.
        for (std::size_t i = 0; i < value.size(); ++i)
            if (std::string m = Mismatch(value[i], shape[0], where + "[" + std::to_string(i) + "]");
                !m.empty())
                return m;
        return "";
    }
    if (!value.is_object())
        return where + ": not an object";
    for (auto it = shape.begin(); it != shape.end(); ++it) {
        std::string name = it.key();
        // A "?" at the end of a name in the shape marks a member that may be absent: "name?"
        // accepts an object without "name", but checks its type when it is there.
        const bool optional = name.back() == '?';
        if (optional)
            name.pop_back();
        if (!value.contains(name)) {
            if (optional)
                continue;
            return where + ": " + name + " is missing";
        }
        if (std::string m = Mismatch(value[name], it.value(), where + "." + name); !m.empty())
            return m;
    }
    // The other direction: a member of the document must be in the shape, under its plain name or
    // with the "?".
    for (auto it = value.begin(); it != value.end(); ++it)
        if (!shape.contains(it.key()) && !shape.contains(it.key() + "?"))
            return where + ": " + it.key() + " is not documented";
    return "";
}

class CliJson : public ::testing::Test {
protected:
    void SetUp() override { host_ = SampleHost::WriteSampleHost(temp_.Path() / "prefix"); }

    CliTest::TProcessRun Cli(std::vector<std::string> arguments) const
    {
        // Inserted in front, so { "list" } runs as --json --prefix DIR list.
        arguments.insert(arguments.begin(), { "--json", "--prefix", host_.Root.string() });
        CliTest::TProcessOptions options;
        // Both variables point into the temporary directory, to keep the real home and its data
        // out of the run.
        options.Env = { { "XDG_DATA_HOME", (temp_.Path() / "data").string() },
            { "HOME", (temp_.Path() / "home").string() } };
        return CliTest::RunProcess(arguments, options);
    }

    TestSupport::TTempDir temp_;
    SampleHost::TSampleHost host_;
};

TEST_F(CliJson, EveryCommandsDocumentHasTheDocumentedShape)
{
    // "restore" stands here twice: with nothing deleted it ends with 1 and an error document, and
    // after the deletion with 0 and its own.
    struct TCase {
        std::vector<std::string> Arguments;
        int ExitCode;
        const char* Document;
    };
    // In order: the deletion gives history and restore a bundle.
    const TCase cases[] = {
        { { "list" }, 0, "list" },
        { { "show", "Tisch01:2" }, 0, "show" },
        { { "plan", "--diff", "Tisch01:2", "Lampe:1" }, 0, "plan" },
        { { "audit" }, 0, "audit" },
        { { "prefixes" }, 0, "prefixes" },
        { { "show", "sessel" }, 2, "error" },
        { { "list", "--bogus" }, 2, "error" },
        { { "restore" }, 1, "error" },
        { { "delete", "-y", "Tisch01:2" }, 0, "delete" },
        { { "history" }, 0, "history" },
        { { "restore" }, 0, "restore" },
    };
    for (const TCase& c : cases) {
        const CliTest::TProcessRun run = Cli(c.Arguments);
        const std::string name = c.Arguments.front() + " (" + c.Document + ")";
        EXPECT_EQ(run.ExitCode, c.ExitCode) << name << "\n" << run.Err;
        // One document, "format" its first member, then the rest by name.
        EXPECT_EQ(run.Out.rfind("{\n    \"format\": 1,\n", 0), 0u) << name << "\n" << run.Out;
        // Parsing without exceptions gives a discarded value for bad JSON, which the next line
        // reports with the output. The order of members had to be tested on the raw text before
        // this, as TJson sorts them by name.
        const TJson document = TJson::parse(run.Out, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << name << "\n" << run.Out;
        // A const TJson adds no missing key, so each Document name above must exist in the schema.
        EXPECT_EQ(Mismatch(document, Schema()["documents"][c.Document], c.Document), "") << name;
    }
}

// A shape only says "integer" or "string"; this test fixes actual values for the sample, which a
// shape check would let change.
TEST_F(CliJson, DocumentsKeepTheirMembersAndNumbers)
{
    // Scripts rely on these: the members by name, the numbers as integers.
    const TJson show = TJson::parse(Cli({ "show", "Tisch01:2" }).Out);
    EXPECT_EQ(show["format"], 1);
    EXPECT_EQ(show["blocks"][0]["firstLine"], 4);
    EXPECT_EQ(show["blocks"][0]["lastLine"], 10);
    const TJson list = TJson::parse(Cli({ "list", "--gadgets" }).Out);
    for (const TJson& item : list["items"])
        EXPECT_EQ(item["kind"], "gadget");
    // A command line error keeps its code inside the document too, equal to the exit code 2.
    const TJson error = TJson::parse(Cli({ "show" }).Out);
    EXPECT_EQ(error["error"]["code"], 2);
    EXPECT_EQ(error["error"]["message"], "show takes exactly one ITEM");
}

} // namespace
