# Libraries the probe's commands link (one line per command file).
list(APPEND XALVOR_CLI_LIBS xalvor_board)  # cmd_scan
list(APPEND XALVOR_CLI_LIBS xalvor_cpu xalvor_platform_system)  # cmd_cpu
list(APPEND XALVOR_CLI_LIBS xalvor_store)  # cmd_db_init
list(APPEND XALVOR_CLI_LIBS xalvor_net)  # cmd_aliases
