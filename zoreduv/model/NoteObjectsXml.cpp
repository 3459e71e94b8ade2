// Placeholder of the score XML form of the note objects and of the lyric
// syllable record until the score-XML issue builds them: every reader and
// writer reports "not built yet". The score-XML issue replaces this file.
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/HarmonyObj.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/LyricSyllable.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Rest.h"

#include "core/ZoreduvTools.h"
#include "fileformat/XmlNode.h"

int ClefObj::ReadMVNX(XmlNode /*element*/, ZipIndex* /*source*/)
{
    Zoreduv_Tools_ERR("ClefObj::ReadMVNX - not built yet");
}

int ClefObj::WriteMVNX(XmlNode /*parent*/, ZipIndex* /*archive*/, int /*position*/)
{
    Zoreduv_Tools_ERR("ClefObj::WriteMVNX - not built yet");
}

int KeyObj::ReadMVNX(XmlNode /*element*/, ZipIndex* /*source*/)
{
    Zoreduv_Tools_ERR("KeyObj::ReadMVNX - not built yet");
}

int KeyObj::WriteMVNX(XmlNode /*parent*/, ZipIndex* /*archive*/, int /*position*/)
{
    Zoreduv_Tools_ERR("KeyObj::WriteMVNX - not built yet");
}

int MeterObj::ReadMVNX(XmlNode /*element*/, ZipIndex* /*source*/)
{
    Zoreduv_Tools_ERR("MeterObj::ReadMVNX - not built yet");
}

int MeterObj::WriteMVNX(XmlNode /*parent*/, ZipIndex* /*archive*/, int /*position*/)
{
    Zoreduv_Tools_ERR("MeterObj::WriteMVNX - not built yet");
}

int ExplicitBarline::ReadMVNX(XmlNode /*element*/, ZipIndex* /*source*/)
{
    Zoreduv_Tools_ERR("ExplicitBarline::ReadMVNX - not built yet");
}

int ExplicitBarline::WriteMVNX(XmlNode /*parent*/, ZipIndex* /*archive*/, int /*position*/)
{
    Zoreduv_Tools_ERR("ExplicitBarline::WriteMVNX - not built yet");
}

int ImplicitBarline::ReadMVNX(XmlNode /*element*/, ZipIndex* /*source*/)
{
    Zoreduv_Tools_ERR("ImplicitBarline::ReadMVNX - not built yet");
}

int ImplicitBarline::WriteMVNX(XmlNode /*parent*/, ZipIndex* /*archive*/, int /*position*/)
{
    Zoreduv_Tools_ERR("ImplicitBarline::WriteMVNX - not built yet");
}

int HarmonyObj::ReadMVNX(XmlNode /*element*/, ZipIndex* /*source*/)
{
    Zoreduv_Tools_ERR("HarmonyObj::ReadMVNX - not built yet");
}

int HarmonyObj::WriteMVNX(XmlNode /*parent*/, ZipIndex* /*archive*/, int /*position*/)
{
    Zoreduv_Tools_ERR("HarmonyObj::WriteMVNX - not built yet");
}

int Rest::ReadMVNX(XmlNode /*element*/, ZipIndex* /*source*/)
{
    Zoreduv_Tools_ERR("Rest::ReadMVNX - not built yet");
}

int Rest::WriteMVNX(XmlNode /*parent*/, ZipIndex* /*archive*/, int /*position*/)
{
    Zoreduv_Tools_ERR("Rest::WriteMVNX - not built yet");
}

int NChord::ReadMVNX(XmlNode /*element*/, ZipIndex* /*source*/)
{
    Zoreduv_Tools_ERR("NChord::ReadMVNX - not built yet");
}

int NChord::WriteMVNX(XmlNode /*parent*/, ZipIndex* /*archive*/, int /*position*/)
{
    Zoreduv_Tools_ERR("NChord::WriteMVNX - not built yet");
}

int LyricSyllable::ReadMVNX(XmlNode /*element*/)
{
    Zoreduv_Tools_ERR("LyricSyllable::ReadMVNX - not built yet");
}

int LyricSyllable::WriteMVNX(XmlNode /*parent*/, int /*position*/) const
{
    Zoreduv_Tools_ERR("LyricSyllable::WriteMVNX - not built yet");
}
