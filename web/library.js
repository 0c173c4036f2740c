// Page functions the game's code calls, in place of the toolchain's own.
mergeInto(LibraryManager.library, {
  // The canvas is drawn at this many pixels to each of the page's. Phones
  // with three would cost more than twice the drawing of two for a picture
  // few can tell apart.
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1;
    return Math.min(ratio, 2);
  },
});
