/* Natively Debian's libstb carries stb's implementations; the browser build compiles the one it uses
   (the PNG writer behind screenshots). */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
