import { describe, expect, it } from 'vitest';
import * as cube from '../draft';
import * as platform from './index';
import { SERVICE_BASE } from './serviceBase';

describe('module surface', () => {
  it('builds the page platform from the compiled-in base without touching storage', () => {
    expect(platform.isOnline).toBe(SERVICE_BASE !== '');
    for (const name of [
      'serviceRequest',
      'parseDeckList',
      'registerAccount',
      'signIn',
      'getLobby',
      'lobbyAction',
      'openNewDraft',
      'sendDraftAction',
    ] as const) {
      expect(typeof platform[name]).toBe('function');
    }
    expect(new platform.TableClosedError()).toBeInstanceOf(Error);
    expect(new platform.TwoFactorRequiredError().message).toBe('Enter the code from your authenticator app.');
    expect([typeof cube.createDraft, typeof cube.applyDraftAction, typeof cube.draftViewFor]).toEqual([
      'function',
      'function',
      'function',
    ]);
  });

  it.skipIf(SERVICE_BASE !== '')('refuses a service request in a build without a base', async () => {
    await expect(platform.serviceRequest('/me')).rejects.toThrow('Quillmere online services are not configured.');
  });
});
