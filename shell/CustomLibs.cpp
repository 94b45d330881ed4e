/*
 * Turns the description a shared object gives of itself into a form class the program can make.
 * LoadCustomLibrary copies the description and registers a factory under the library's class name;
 * run later, the factory makes a TComplibform, sets it up from the copy and fills its palette
 * through AddPaletteBlock. The blocks come from templates the program already has, so a library
 * only names them.
 */
#include "shell/CustomLibs.h"

#include <dlfcn.h>

#include <utility>
#include <vector>

#include "platform/Classes.h"
#include "shell/CustomLibAbi.h"
#include "source/framework/CompLib.h"
#include "source/framework/ZOLcomp.h"

ZOL_REGISTER_CLASS(TComplibform, TForm)

TComplibform::TComplibform(TComponent* AOwner) : TForm(AOwner) {
  SetName("Complibform");
  SetCaption("Component library form");
  SetHelpContext(ComplibHelpContext);
  ScrollBox = new TPanel(this);
  ScrollBox->SetName("ScrollBox");
  ScrollBox->SetParent(this);
  ScrollBox->SetAlign(alClient);
  StatusBar = new TStatusBar(this);
  StatusBar->SetName("StatusBar");
  StatusBar->SetParent(this);
  StatusBar->AddPanel();
  StatusBar->AddPanel();
  StatusBar->Panels(1)->Text = "";
}

std::vector<TZOLcomp*> TComplibform::PaletteBlocks() const {
  std::vector<TZOLcomp*> blocks;
  for (int i = 0; i < ScrollBox->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TZOLcomp*>(ScrollBox->Controls(i))) blocks.push_back(b);
  return blocks;
}

TZOLcomp* TComplibform::AddPaletteBlock(const std::string& Formclassname, const std::string& Hint) {
  TZOLcomp* t = GetZOLcompFromCompLib(Formclassname);
  if (!t) return nullptr;
  // A palette block like the program's own: the template's properties and
  // link points, no component form.
  auto* b = new TZOLcomp(this);
  b->CopyProperties(t);
  for (int i = 0; i < t->ControlCount(); ++i)
    if (auto* l = dynamic_cast<TZOLLink*>(t->Controls(i))) {
      auto* nl = new TZOLLink(b);
      nl->SetParent(b);
      nl->CopyProperties(l);
    }
  if (!Hint.empty()) b->SetHint(Hint);
  b->SetShowHint(true);
  // Counted before SetParent, so the new block is not yet among PaletteBlocks: with templates 40
  // wide, blocks land at 0, 44 and 88.
  b->SetLeft(static_cast<int32_t>(PaletteBlocks().size()) * (t->Width() + 4));
  b->SetParent(ScrollBox);
  return b;
}

bool LoadCustomLibrary(const std::string& FileName, std::string& Version) {
  Version = "unknown";
  void* handle = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  auto info = reinterpret_cast<TZOLCustomLibInfoFunc>(dlsym(handle, "ZOLCustomLibInfo"));
  const TZOLCustomLibInfo* i = info ? info() : nullptr;
  // Still true: the library is loaded, but without a usable description nothing is registered and
  // Version stays "unknown".
  if (!i || i->AbiVersion < 1 || i->AbiVersion > ZOL_CUSTOM_LIB_ABI_VERSION) return true;
  if (i->FileVersion && *i->FileVersion) Version = i->FileVersion;
  if (!i->ClassName || !*i->ClassName) return true;
  // The description is copied: the form outlives nothing of the library's
  // but its texts are read only here.
  const std::string caption = i->Caption ? i->Caption : "";
  const std::string key = i->DockingKey ? i->DockingKey : "";
  const int32_t width = i->Width, height = i->Height, tab = i->TabPictureWidth;
  const std::string className = i->ClassName;
  std::vector<std::pair<std::string, std::string>> blocks;
  // A version 1 structure ends before BlockCount, so the version has to be tested before these
  // fields are read.
  if (i->AbiVersion >= 2 && i->Blocks)
    for (int k = 0; k < i->BlockCount; ++k)
      if (i->Blocks[k].Formclassname)
        blocks.emplace_back(i->Blocks[k].Formclassname, i->Blocks[k].Hint ? i->Blocks[k].Hint : "");
  // Captures by value, since the factory runs after this function has returned and its locals are
  // gone.
  RegisterClass(className, "TComplibform", [=](TComponent* AOwner) -> TComponent* {
    auto* f = new TComplibform(AOwner);
    // Drops the first letter: "TFooLIBForm" gives the name "FooLIBForm". className was checked not
    // to be empty, so substr(1) cannot throw.
    f->SetName(className.substr(1));
    if (!caption.empty()) f->SetCaption(caption);
    f->DockingKey = key;
    f->TabPictureWidth = tab;
    if (width > 0) f->SetWidth(width);
    if (height > 0) f->SetHeight(height);
    for (const auto& [cls, hint] : blocks)
      f->AddPaletteBlock(cls, hint);
    return f;
  });
  return true;
}
