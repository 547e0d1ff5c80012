# SPDX-License-Identifier: MIT
# Tests of the registry accessor over Wine's hive file, and of the wineserver probe.
zorvik_add_test(registry_test SOURCES registry_test.cpp LIBS zorvik_platform)
zorvik_add_test(wineserverprobe_test SOURCES wineserverprobe_test.cpp LIBS zorvik_platform)
