#pragma once
// The data generator's registry. Each generator writes one part of the data
// tree (strings, sheets, sounds, levels ...) and registers itself with
// MKDATA_GENERATOR; the driver runs them in ascending order.

#include <filesystem>
#include <string>

namespace mkdata {

struct Context {
    std::filesystem::path content; // content/ of the source tree
    std::filesystem::path out;     // the folder that receives Data/, Splashes/, custom.cur
    std::filesystem::path Data() const { return out / "Data"; }
};

// Returns false (after printing why to stderr) when the tree cannot be built.
using GenerateFn = bool (*)(const Context&);

struct Registration {
    Registration(const char* name, int order, GenerateFn fn);
};

} // namespace mkdata

#define MKDATA_GENERATOR(name, order, fn) \
    static const ::mkdata::Registration mkdata_registration_##fn(name, order, fn)
