# no coding line: Latin-1
import zovadav
out = open(zovadav._getPersonalDataDir() + 'result.txt', 'w', encoding='utf-8')
out.write('Bär')
out.close()
