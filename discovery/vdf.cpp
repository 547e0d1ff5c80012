// SPDX-License-Identifier: MIT
#include "vdf.h"

#include "textutil.h"

#include <cstddef>

namespace Discovery::Vdf {

namespace {

// Steam's files nest a few levels; the limit keeps a hostile file from costing more.
constexpr std::size_t kMaxDepth = 64;
// Entries of one file; Steam's are a few hundred.
constexpr std::size_t kMaxEntries = 100000;

// Quoted and bare words both become String. Bad stands for a string or condition that is never
// closed.
enum class TTokenKind { End, String, Open, Close, Condition, Bad };

struct TToken {
    TTokenKind Kind = TTokenKind::End;
    std::string Text;
};

// Cuts the text into tokens on demand for Parse. It keeps only a view, so the text must outlive
// it. The caller has to stop at Bad: an unclosed '[' does not move pos_, and asking again would
// give the same token.
class TTokenizer final {
public:
    explicit TTokenizer(std::string_view text)
        : text_(text)
    {
    }

    TToken Next()
    {
        SkipBlanksAndComments();
        if (pos_ >= text_.size())
            return {};
        const char c = text_[pos_];
        if (c == '{' || c == '}') {
            ++pos_;
            return { c == '{' ? TTokenKind::Open : TTokenKind::Close, {} };
        }
        if (c == '"')
            return Quoted();
        if (c == '[') {
            const std::size_t end = text_.find(']', pos_);
            if (end == std::string_view::npos)
                return { TTokenKind::Bad, {} };
            pos_ = end + 1;
            return { TTokenKind::Condition, {} };
        }
        // A bare word ends only at a blank, a quote or a brace, so "//" inside it starts no
        // comment: a//b is one word.
        const std::size_t begin = pos_;
        while (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != '"' && text_[pos_] != '{'
            && text_[pos_] != '}')
            ++pos_;
        return { TTokenKind::String, std::string(text_.substr(begin, pos_ - begin)) };
    }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void SkipBlanksAndComments()
    {
        for (;;) {
            while (pos_ < text_.size() && IsBlank(text_[pos_]))
                ++pos_;
            // At the end of the text pos_ equals the size, for which substr gives an empty view;
            // it would throw only beyond that.
            if (text_.substr(pos_, 2) != "//")
                return;
            const std::size_t end = text_.find('\n', pos_);
            pos_ = end == std::string_view::npos ? text_.size() : end + 1;
        }
    }

    TToken Quoted()
    {
        std::string out;
        for (++pos_; pos_ < text_.size(); ++pos_) {
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return { TTokenKind::String, std::move(out) };
            }
            // An unknown escape yields the character after the backslash. A backslash that ends
            // the text is kept, but the string is then unclosed and Bad anyway.
            if (c == '\\' && pos_ + 1 < text_.size()) {
                const char next = text_[++pos_];
                out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
                continue;
            }
            out += c;
        }
        return { TTokenKind::Bad, {} };
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

const TNode* TNode::Find(std::string_view key) const
{
    for (const TNode& child : Children)
        if (Platform::EqualsIgnoreAsciiCase(child.Key, key))
            return &child;
    return nullptr;
}

std::optional<std::vector<TNode>> Parse(std::string_view text)
{
    TTokenizer tokens(text);
    TNode root;
    root.IsBlock = true;
    // The open blocks, innermost last; pointers stay valid because a block only grows
    // while it is the innermost one.
    std::vector<TNode*> open { &root };
    for (std::size_t entries = 0;; ++entries) {
        // Each pass counts, including closing braces and conditions, so the limit bounds the work
        // as well as the number of nodes.
        if (entries > kMaxEntries)
            return std::nullopt;
        TToken key = tokens.Next();
        // The condition is not evaluated: the entry before it stays, whatever the brackets say.
        // Between a key and its value a condition is an error.
        if (key.Kind == TTokenKind::Condition)
            continue;
        if (key.Kind == TTokenKind::End)
            break;
        if (key.Kind == TTokenKind::Close) {
            // Only the root is open, so this brace closes nothing.
            if (open.size() == 1)
                return std::nullopt;
            open.pop_back();
            continue;
        }
        if (key.Kind != TTokenKind::String)
            return std::nullopt;
        TToken value = tokens.Next();
        TNode node;
        node.Key = std::move(key.Text);
        if (value.Kind == TTokenKind::String) {
            node.Value = std::move(value.Text);
            open.back()->Children.push_back(std::move(node));
        } else if (value.Kind == TTokenKind::Open) {
            // The root counts as one open block, so 64 nested blocks pass and the 65th is refused.
            if (open.size() > kMaxDepth)
                return std::nullopt;
            node.IsBlock = true;
            open.back()->Children.push_back(std::move(node));
            // Must point to the node stored in the tree, not to the local one, which has been
            // moved from and ends with this pass.
            open.push_back(&open.back()->Children.back());
        } else {
            return std::nullopt;
        }
    }
    if (open.size() != 1)
        return std::nullopt;
    // Children is a member, not a local variable, so without std::move the whole tree would be
    // copied.
    return std::move(root.Children);
}

} // namespace Discovery::Vdf
