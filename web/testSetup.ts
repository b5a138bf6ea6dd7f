// Waits in tests (findBy…, waitFor) are limits for a hang, not for speed: a loaded two-core machine
// draws the jsdom screens several times slower than an idle one.
import { configure } from '@testing-library/dom';

configure({ asyncUtilTimeout: 10_000 });
