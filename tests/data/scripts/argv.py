# -*- coding: utf-8 -*-
# Writes what the script sees of its run: sys.argv, _scriptFile and the
# first entries of the module search path.
import json
import sys
import zovadav

with open(zovadav._getPersonalDataDir() + 'result.txt', 'w', encoding='utf-8') as out:
    json.dump({'argv': sys.argv, 'scriptFile': _scriptFile, 'path': sys.path[:2]}, out)
