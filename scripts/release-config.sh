# Sourced by test.sh and run.sh: the one Release build folder both commands share, configured the same way
# by both so that neither rebuilds what the other built. The sanitizer build has its own folder.
# Optimised without debug information: a quicker build on small machines.
release_dir=build
release_args=(-DTARVO_WERROR=ON -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")
