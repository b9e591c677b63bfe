// The game's texts: content/strings.xml is hand-written; it is checked here
// (root and version, alphabet size and repeats, every entry non-empty and
// drawable with the alphabet) and copied unchanged into Data/strings.xml.

#include "Generator.h"

#include "platform/TextUtf8.h"

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

namespace {

// Decodes UTF-8 into code points; false on a malformed sequence.
bool DecodeText(const char* s, std::u32string& out) {
    // Replaces whatever `out` held. Empty input succeeds with an empty result, so callers test for
    // emptiness themselves; after a failure, `out` still holds the characters decoded before the
    // bad sequence.
    out.clear();
    const std::string_view text(s);
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        // The loop header has no increment: this call must move i past the sequence it reads.
        if (!plat::DecodeUtf8(text, i, c)) return false;
        out.push_back(c);
    }
    return true;
}

// Stops at the first problem. The output is opened only after every check has passed, so rejected
// content leaves an earlier Data/strings.xml as it was.
bool BuildStrings(const mkdata::Context& ctx) {
    const std::filesystem::path source = ctx.content / "strings.xml";
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(source.c_str());
    if (!parsed) {
        std::fprintf(stderr, "strings: %s: %s\n", source.c_str(), parsed.description());
        return false;
    }
    const pugi::xml_node root = doc.child("TFTexts");
    // A missing Version reads as 0 and is refused like a wrong one.
    if (!root || root.attribute("Version").as_int() != 1) {
        std::fprintf(stderr, "strings: the root must be TFTexts with Version 1\n");
        return false;
    }
    std::u32string alphabet;
    // A missing Alphabet node yields an empty string and fails here too. The size counts code
    // points, not bytes: "é" stored as two bytes counts once.
    if (!DecodeText(root.child("Alphabet").child_value(), alphabet) || alphabet.empty() || alphabet.size() >= 5000) {
        std::fprintf(stderr, "strings: the alphabet must hold 1 to 4,999 characters of UTF-8\n");
        return false;
    }
    // The set drops repeats, so "ABA" gives 2 letters against 3 characters. It also serves the
    // lookups below.
    const std::set<char32_t> letters(alphabet.begin(), alphabet.end());
    if (letters.size() != alphabet.size()) {
        std::fprintf(stderr, "strings: a character appears twice in the alphabet\n");
        return false;
    }
    int index = 0;
    for (pugi::xml_node node : root.child("Texts").children()) {
        // Only elements advance index, so the entry numbers in the messages count from 0 and
        // ignore other nodes.
        if (node.type() != pugi::node_element) continue;
        std::u32string text;
        const std::string id = node.attribute("ID").value();
        // pugixml's default parsing drops text made only of whitespace, so an entry holding just
        // spaces counts as empty.
        if (id.empty() || !DecodeText(node.child_value(), text) || text.empty()) {
            std::fprintf(stderr, "strings: entry %d needs an ID and a text\n", index);
            return false;
        }
        for (char32_t c : text) {
            // Line breaks and spaces pass even if the alphabet lacks them; a tab must be listed.
            // The parser has already turned CR LF line ends into a single newline.
            if (c == U'\n' || c == U' ' || letters.count(c)) continue;
            std::fprintf(stderr, "strings: entry %d (%s) uses U+%04X, which the alphabet lacks\n", index, id.c_str(),
                         static_cast<unsigned>(c));
            return false;
        }
        ++index;
    }
    if (index == 0) {
        std::fprintf(stderr, "strings: no entries\n");
        return false;
    }

    // Rereads the file in binary instead of saving the parsed document, which could change its
    // formatting.
    std::ifstream in(source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::create_directories(ctx.Data());
    std::ofstream out(ctx.Data() / "strings.xml", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The buffer iterators leave the state of `in` alone, so `!in` reports a failed open, not the
    // end of the file.
    if (!in || !out) {
        std::fprintf(stderr, "strings: cannot copy %s\n", source.c_str());
        return false;
    }
    return true;
}

} // namespace

MKDATA_GENERATOR("strings", 10, BuildStrings);
