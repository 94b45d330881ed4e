#include "shell/CustomLibs.h"

#include <dlfcn.h>

#include "platform/Classes.h"
#include "shell/CustomLibAbi.h"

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

bool LoadCustomLibrary(const std::string& FileName, std::string& Version) {
  Version = "unknown";
  void* handle = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  auto info = reinterpret_cast<TZOLCustomLibInfoFunc>(dlsym(handle, "ZOLCustomLibInfo"));
  const TZOLCustomLibInfo* i = info ? info() : nullptr;
  if (!i || i->AbiVersion != ZOL_CUSTOM_LIB_ABI_VERSION) return true;
  if (i->FileVersion && *i->FileVersion) Version = i->FileVersion;
  if (!i->ClassName || !*i->ClassName) return true;
  // The description is copied: the form outlives nothing of the library's
  // but its texts are read only here.
  const std::string caption = i->Caption ? i->Caption : "";
  const std::string key = i->DockingKey ? i->DockingKey : "";
  const int32_t width = i->Width, height = i->Height, tab = i->TabPictureWidth;
  const std::string className = i->ClassName;
  RegisterClass(className, "TComplibform", [=](TComponent* AOwner) -> TComponent* {
    auto* f = new TComplibform(AOwner);
    f->SetName(className.substr(1));
    if (!caption.empty()) f->SetCaption(caption);
    f->DockingKey = key;
    f->TabPictureWidth = tab;
    if (width > 0) f->SetWidth(width);
    if (height > 0) f->SetHeight(height);
    return f;
  });
  return true;
}
