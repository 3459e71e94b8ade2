// The score-creation wizard's data: the last wizard data file read and the
// one model the library built over it.
#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"

#include "layout/ScoreWizardModel.h"

#include <QCoreApplication>

ScoreWizardModel* ZoreduvImpl::getInstrumentData(const QString& path, const QString& language)
{
    m_wizardModel.reset();
    XmlParseResult result;
    m_wizardData = XmlNode::parseFile(path, "scoreWizardData", &result);
    if (m_wizardData.isEmpty()) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler in Datei '%1': Zeile %2: %3")
                         .arg(path)
                         .arg(result.line)
                         .arg(result.errorText));
        return nullptr;
    }
    m_wizardModel.reset(new ScoreWizardModel(m_wizardData.copyToNewTree(), language));
    return m_wizardModel.get();
}

ScoreWizardModel* Zoreduv::getInstrumentData(const QString& path, const QString& language)
{
    return ms_pImpl->getInstrumentData(path, language);
}
