"""The level generator: python3 tools/levelgen.py (see that file)."""
