# A tree that breaks each rule once: low links high, low includes a header of
# high, and low's library needs High(), which only high's library defines.
# mid links, includes and calls low and itself, which is allowed.
set(LAYERS low mid high)
set(LAYER_DEPS_low "zobbo_high;PkgConfig::SDL2")
set(LAYER_DEPS_mid "zobbo_low")
set(LAYER_DEPS_high "zobbo_mid;zobbo_low")
