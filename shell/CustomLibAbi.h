/* What a custom component library tells the program that loads it. A custom
 * library is a shared object named "<base>Pk.so" (the name ends in
 * "LIBPk.so") in the application folder; it exports ZOLCustomLibInfo, whose
 * answer describes its library form. The main window looks for the form
 * class "T" + <base> + "Form". Plain C, so that a library needs nothing of
 * the program to be built. */
#ifndef ZOL_CUSTOM_LIB_ABI_H
#define ZOL_CUSTOM_LIB_ABI_H

/* Version 2 added the palette blocks; libraries of version 1 are still
 * loaded (without blocks). */
#define ZOL_CUSTOM_LIB_ABI_VERSION 2

#ifdef __cplusplus
extern "C" {
#endif

/* A palette block of the library's form: a block of a component class the
 * program knows, shown with the library's hint (the class's own hint when
 * null or empty). Placing it places that component. */
struct TZOLCustomLibBlock {
  const char* Formclassname; /* e.g. "TComprForm" */
  const char* Hint;
};

struct TZOLCustomLibInfo {
  int AbiVersion;          /* ZOL_CUSTOM_LIB_ABI_VERSION */
  const char* ClassName;   /* the library form's class */
  const char* Caption;     /* the form's caption, the docking pane's too */
  const char* DockingKey;  /* the form's own GUID, "{...}" */
  const char* FileVersion; /* "unknown" when null or empty */
  int Width, Height;       /* the pane's preferred size */
  int TabPictureWidth;     /* width of the tab picture, 0 without one */
  /* since version 2 */
  int BlockCount;
  const struct TZOLCustomLibBlock* Blocks;
};

typedef const struct TZOLCustomLibInfo* (*TZOLCustomLibInfoFunc)(void);

#ifdef __cplusplus
}
#endif

#endif
