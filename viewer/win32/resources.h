// resources.h - the identifiers of the viewer's resources, shared by the
// resource scripts and the code that loads them.
#ifndef VIEWER_RESOURCES_H
#define VIEWER_RESOURCES_H

// The program's icon (viewer.ico, drawn by scripts/make-icon.py): the
// first icon of the file, so also the one Explorer shows for viewer.exe.
#define VIEWER_ICON 1

#endif
