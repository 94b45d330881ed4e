// Libraries opened on first use: a table of a library's functions, and the
// errors a missing library or function raises.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/SharedLibrary.h"

namespace {

#define TEST_LIBC_FUNCTIONS(X) X(strlen) X(getpid)
ZOL_LIBRARY_API(TLibcApi, Libc, "libc.so.6", TEST_LIBC_FUNCTIONS)

TEST(SharedLibrary, ATableCallsTheLibrarysFunctions) {
  EXPECT_EQ(Libc().strlen("four"), 4u);
  EXPECT_EQ(Libc().getpid(), getpid());
}

TEST(SharedLibrary, AMissingLibraryOrFunctionIsNamed) {
  const struct {
    const char* Library;
    const char* Function;
    const char* Message;
  } cases[] = {
      {"libzol-no-such-library.so.7", nullptr,
       "Cannot load the library libzol-no-such-library.so.7: "},
      {"libc.so.6", "zol_no_such_function",
       "The library libc.so.6 has no function zol_no_such_function"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Library);
    try {
      const zol::TSharedLibrary lib(c.Library);
      if (c.Function) lib.Symbol<void (*)()>(c.Function);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message.rfind(c.Message, 0), 0u) << e.Message;
    }
  }
}

} // namespace
