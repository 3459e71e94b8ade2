#!/usr/bin/env python3
# -*- coding: ISO-8859-2 -*-
import zovadav
out = open(zovadav._getPersonalDataDir() + 'result.txt', 'w', encoding='utf-8')
out.write('Łódź')
out.close()
