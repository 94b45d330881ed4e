// Component library forms and the custom component libraries that bring
// their own. A custom library is a shared object "*LIBPk.so" in the
// application folder (shell/CustomLibAbi.h); loading it registers its form
// class, which the main window then makes and docks as a library pane.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"

struct TZOLCustomLibInfo;

class TComplibform : public TForm {
public:
  ZOL_CLASS(TComplibform)
  explicit TComplibform(TComponent* AOwner);

  // Holds the diagram blocks that serve as templates.
  TPanel* ScrollBox = nullptr;
  // Panel 0: " version x.x.x.x"; panel 1 drawn by the form.
  TStatusBar* StatusBar = nullptr;
  // The docking key of the form's pane; the null GUID (or none) is refused.
  std::string DockingKey;
  int32_t TabPictureWidth = 0;
  // The palette blocks on the scroll box, in their order.
  std::vector<class TZOLcomp*> PaletteBlocks() const;
  // A palette block of the program's template of that form class (nullptr,
  // nothing added, when the program has none), with the hint given.
  class TZOLcomp* AddPaletteBlock(const std::string& Formclassname, const std::string& Hint);
  static constexpr int32_t ComplibHelpContext = 50000;
};

inline constexpr const char* NullGUID = "{00000000-0000-0000-0000-000000000000}";

// The help contexts of the custom library messages.
inline constexpr int32_t CustomLibLoadHelpContext = 81301;
inline constexpr int32_t CustomLibClassHelpContext = 81319;
// The docking tag of custom library panes.
inline constexpr int32_t CustomLibPaneTag = 110;

// Loads the shared object; on success its form class is registered (when it
// describes one) and Version is its file version ("unknown" when it gives
// none). False when it could not be loaded; it stays loaded otherwise,
// since the classes it registered live in it.
bool LoadCustomLibrary(const std::string& FileName, std::string& Version);
