#pragma once

// Marks the name of a help topic that the code opens by name (not as a
// link "help:///name" in a text): helpTopic("name") is "name". The build
// collects every name so marked and every link target from the sources and
// fails for a name that is no anchor of the manual, so a topic passed to
// HelpManager::openTarget or openHelpTarget as a literal carries the marker.
constexpr const char* helpTopic(const char* name)
{
    return name;
}
