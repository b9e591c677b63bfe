# A tree that breaks both rules once: low links high, and low includes a
# header of high. mid links and includes low and itself, which is allowed.
set(LAYERS low mid high)
set(LAYER_DEPS_low "zobbo_high;PkgConfig::SDL2")
set(LAYER_DEPS_mid "zobbo_low")
set(LAYER_DEPS_high "zobbo_mid;zobbo_low")
