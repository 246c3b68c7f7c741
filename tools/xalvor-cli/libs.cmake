# Libraries the probe's commands link (one line per command file).
