# Libraries each benchmark links, by the NAME in bench_NAME.cpp.
set(XALVOR_BENCH_LIBS_scan xalvor_board)
set(XALVOR_BENCH_LIBS_store xalvor_store)
set(XALVOR_BENCH_LIBS_cpu xalvor_cpu xalvor_board)
set(XALVOR_BENCH_LIBS_physics xalvor_platform_physics)
set(XALVOR_BENCH_LIBS_frames xalvor_platform_core)
set(XALVOR_BENCH_LIBS_game xalvor_scene)
set(XALVOR_BENCH_LIBS_render xalvor_platform_sdl xalvor_platform_core)
# The network benchmark runs the xalvor-network program; it links what its clients need.
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)
set(XALVOR_BENCH_LIBS_network xalvor_net OpenSSL::SSL SQLite::SQLite3 nlohmann_json::nlohmann_json Threads::Threads)
# The flood benchmark runs the service in-process and drives it with the tests' raw client.
set(XALVOR_BENCH_LIBS_flood xalvor_server OpenSSL::SSL nlohmann_json::nlohmann_json Threads::Threads)
# The crowd benchmark signs new players in to an in-process service, as the flood one does.
set(XALVOR_BENCH_LIBS_crowd xalvor_server OpenSSL::SSL nlohmann_json::nlohmann_json Threads::Threads)
# The failures benchmark drives an in-process service with the tests' raw client, too.
set(XALVOR_BENCH_LIBS_failures xalvor_server OpenSSL::SSL nlohmann_json::nlohmann_json Threads::Threads)
# The connection-flood benchmark runs the xalvor-network program and signs newcomers in with the
# tests' raw client.
set(XALVOR_BENCH_LIBS_connects xalvor_net OpenSSL::SSL nlohmann_json::nlohmann_json Threads::Threads)
# The slots benchmark drives an in-process service with the tests' raw client, too.
set(XALVOR_BENCH_LIBS_slots xalvor_server OpenSSL::SSL nlohmann_json::nlohmann_json Threads::Threads)
# The bars benchmark drives an in-process service with the tests' raw client, too.
set(XALVOR_BENCH_LIBS_bars xalvor_server OpenSSL::SSL nlohmann_json::nlohmann_json Threads::Threads)
