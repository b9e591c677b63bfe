// Driver of the data generator: runs every registered generator in order.
#include "Generator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace mkdata {
namespace {

struct Entry {
    const char* name;
    int order;
    GenerateFn fn;
};

// The function-local static is built on the first call, so Registration constructors that run
// during static initialization, in whatever file order, find a live vector.
std::vector<Entry>& Registry() {
    static std::vector<Entry> entries;
    return entries;
}

} // namespace

// Only the pointer is stored, so name must stay valid until main has finished with it; a string
// literal does.
Registration::Registration(const char* name, int order, GenerateFn fn) {
    Registry().push_back({name, order, fn});
}

} // namespace mkdata

int main(int argc, char** argv) {
    mkdata::Context ctx;
    const char* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value fails the i + 1 test and falls through to the
        // usage exit. A repeated option keeps its last value.
        if (!std::strcmp(argv[i], "--content") && i + 1 < argc) ctx.content = argv[++i];
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) ctx.out = argv[++i];
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
        else {
            std::fprintf(stderr, "usage: mkdata --content DIR --out DIR [--only NAME]\n");
            return 2;
        }
    }
    if (ctx.content.empty() || ctx.out.empty()) {
        std::fprintf(stderr, "usage: mkdata --content DIR --out DIR [--only NAME]\n");
        return 2;
    }
    std::error_code ec;
    // Missing parents are created too, and a directory that already exists is no error, so reruns
    // pass.
    std::filesystem::create_directories(ctx.Data(), ec);
    if (ec) {
        std::fprintf(stderr, "mkdata: cannot create %s: %s\n", ctx.Data().c_str(), ec.message().c_str());
        return 1;
    }
    auto entries = mkdata::Registry();
    // Generators with equal order keep their registration order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.order < b.order; });
    for (const auto& e : entries) {
        if (only && std::strcmp(only, e.name) != 0) continue;
        // The first failure ends the run, so generators later in the order are not started.
        if (!e.fn(ctx)) {
            std::fprintf(stderr, "mkdata: generator '%s' failed\n", e.name);
            return 1;
        }
    }
    return 0;
}
