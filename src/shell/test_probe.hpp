#pragma once

// Test builds only (QM_TEST_FAULTS): a way for the window test and the start-up benchmark to drive
// the real page. Never compiled into the normal build.

namespace quillmere::shell {

class WebWindow;

/// When QM_TEST_PAGE_SCRIPT names a file, the window loads it into the app's top-level document at
/// document end, gives it a "qmTestLog" channel whose messages are printed on standard output as
/// lines "QMTEST <text>", and hands every line read from standard input to the page's
/// `window.__qmTestStep(line)`.
void install_test_probe(WebWindow& window);

/// Gives the app's top-level document `window.__qmTestFaults`, an empty set of screen names: a
/// screen whose name a test adds fails while rendering, so the tests can reach its error boundary.
void install_test_faults(WebWindow& window);

}  // namespace quillmere::shell
