// The bounds of the native stack of the main thread, from the host's thread attributes.
#include "host/native_stack.h"

#include <pthread.h>

bool host_stack_bounds(char** lowest, char** top) {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
  void* address = nullptr;
  size_t size = 0;
  bool known = pthread_attr_getstack(&attr, &address, &size) == 0 && address && size > 0;
  pthread_attr_destroy(&attr);
  if (!known) return false;
  *lowest = static_cast<char*>(address);
  *top = *lowest + size;
  return true;
}
