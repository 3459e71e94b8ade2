/*
 * Passes every call on to one shared ZoreduvImpl and counts the living facades to know when to
 * create and delete it. Each constructor goes through attach(), so count and pointer stay in step
 * and the forwarding methods can use ms_pImpl unchecked while an instance lives.
 */
#include "core/Zoreduv.h"

#include "core/ZoreduvImpl.h"

ZoreduvImpl* Zoreduv::ms_pImpl = nullptr;
int Zoreduv::ms_nNumInst = 0;

Zoreduv::Zoreduv()
{
    attach(QStringLiteral("de"), QString());
}

Zoreduv::Zoreduv(const QString& language)
{
    attach(language, QString());
}

Zoreduv::Zoreduv(const QString& language, const QString& pluginsDir)
{
    attach(language, pluginsDir);
}

Zoreduv::Zoreduv(const Zoreduv& /*other*/)
{
    // A copy is one more user of the same implementation.
    attach(QStringLiteral("de"), QString());
}

Zoreduv::~Zoreduv()
{
    --ms_nNumInst;
    if (ms_nNumInst == 0) {
        delete ms_pImpl;
        ms_pImpl = nullptr;
    }
}

Zoreduv& Zoreduv::operator=(const Zoreduv& /*other*/)
{
    return *this;
}

void Zoreduv::attach(const QString& language, const QString& pluginsDir)
{
    // Language and folder count only for the first instance; a later Zoreduv("en") shares what the
    // first one set up.
    if (ms_nNumInst == 0)
        ms_pImpl = new ZoreduvImpl(language, pluginsDir);
    ++ms_nNumInst;
}

QString Zoreduv::encodingSoftware() const
{
    return ms_pImpl->encodingSoftware();
}

void Zoreduv::setEncodingSoftware(const QString& software)
{
    ms_pImpl->setEncodingSoftware(software);
}

QString Zoreduv::specialDir(int dir) const
{
    return ms_pImpl->specialDir(dir);
}

void Zoreduv::setSpecialDir(int dir, const QString& path)
{
    ms_pImpl->setSpecialDir(dir, path);
}

QString Zoreduv::language() const
{
    return ms_pImpl->language();
}

QString Zoreduv::pluginsDir() const
{
    return ms_pImpl->pluginsDir();
}

int Zoreduv::intDurToStep(int n)
{
    int step = 0;
    // Integer halving rounds down: 6 goes to 3, then 1, which gives 2; 512 stops at 8.
    while (n > 1 && step < 8) {
        n /= 2;
        ++step;
    }
    return step;
}

QString Zoreduv::version()
{
    return QStringLiteral("%1.%2.%3.%4").arg(9).arg(1).arg(12).arg(0);
}
