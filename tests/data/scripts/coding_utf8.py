# -*- coding: utf-8 -*-
import zovadav
out = open(zovadav._getPersonalDataDir() + 'result.txt', 'w', encoding='utf-8')
out.write('Grüße')
out.close()
