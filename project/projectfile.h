#pragma once

// What a project file says of its project: the files it is made of, as written in it. Visual Basic
// 6's .vbp (and the .mak of its elders) lists its modules, classes, forms and designers; a .vbg
// lists projects; a .vbproj compiles the files of its <Compile Include=…> items, or, in the SDK
// style, every .vb file below it. Pure functions of the file's text.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarnwell {

struct ProjectFileContents {
    // The members' paths as the file writes them (backslashes and all), relative to its folder.
    QStringList members;
    // Projects a group lists (.vbg), likewise.
    QStringList projects;
    // A .vbproj that compiles every .vb file below its folder.
    bool everyFileBelow = false;
};

// The contents of a project file of that name (by its extension) and text.
ProjectFileContents readProjectFile(QStringView fileName, QStringView text);

// A member's path as written (Module=Name; ..\Shared\Util.bas) made a path of this system:
// separators turned into '/', relative to the folder given.
QString memberPath(const QString &folder, QStringView written);

} // namespace tarnwell
