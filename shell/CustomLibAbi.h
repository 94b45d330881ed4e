/* What a custom component library tells the program that loads it. A custom
 * library is a shared object named "<base>Pk.so" (the name ends in
 * "LIBPk.so") in the application folder; it exports ZOLCustomLibInfo, whose
 * answer describes its library form. The main window looks for the form
 * class "T" + <base> + "Form". Plain C, so that a library needs nothing of
 * the program to be built. */
#ifndef ZOL_CUSTOM_LIB_ABI_H
#define ZOL_CUSTOM_LIB_ABI_H

#define ZOL_CUSTOM_LIB_ABI_VERSION 1

#ifdef __cplusplus
extern "C" {
#endif

struct TZOLCustomLibInfo {
  int AbiVersion;          /* ZOL_CUSTOM_LIB_ABI_VERSION */
  const char* ClassName;   /* the library form's class */
  const char* Caption;     /* the form's caption, the docking pane's too */
  const char* DockingKey;  /* the form's own GUID, "{...}" */
  const char* FileVersion; /* "unknown" when null or empty */
  int Width, Height;       /* the pane's preferred size */
  int TabPictureWidth;     /* width of the tab picture, 0 without one */
};

typedef const struct TZOLCustomLibInfo* (*TZOLCustomLibInfoFunc)(void);

#ifdef __cplusplus
}
#endif

#endif
