import { Profiler, StrictMode, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../styles.css';
import { browserEnvironment } from '../../../platform/environment';
import { createPlatform } from '../../../platform/createPlatform';
import { browserTableSyncDeps } from '../../sync/browserTableSync';
import { TableView } from '../TableView';
import type { TableServices } from '../tableServices';
import { localFourSeatGame, localTwoSeatGame, onlineFourSeatGame } from './harnessGame';

// The browser tests' way into a table while no shell opens one. Without parameters: a local
// four-seat game with three bots; with "seats=2" a local duel against one bot. With "online": signs in to the services behind "/api" of this
// origin and opens the given game of two users and two bots. Counts the table's commits and the
// leave callback's calls for the tests and the benchmark.

declare global {
  interface Window {
    __tableHarness: { commits: number; left: number; renderMs: number[] };
  }
}

window.__tableHarness = { commits: 0, left: 0, renderMs: [] };
const params = new URLSearchParams(location.search);
const root = createRoot(document.getElementById('root')!);

function show(table: ReactNode) {
  root.render(
    <StrictMode>
      <Profiler
        id="table"
        onRender={(_id, _phase, actualMs) => {
          window.__tableHarness.commits += 1;
          window.__tableHarness.renderMs.push(actualMs);
        }}
      >
        {table}
      </Profiler>
    </StrictMode>,
  );
}

const onLeave = () => {
  window.__tableHarness.left += 1;
  document.title = 'Left the table';
};

async function openOnline() {
  const platform = createPlatform({ ...browserEnvironment(), base: `${location.origin}/api` });
  const me = await platform.signIn(params.get('identity') ?? '', params.get('password') ?? '');
  const humans = (params.get('humans') ?? '').split(',').map((pair) => {
    const [id, name] = pair.split(':');
    return { id, name };
  });
  const services: TableServices = {
    online: true,
    completeGame: platform.completeGame,
    awardHonor: platform.awardHonor,
    fetchForgeView: platform.fetchForgeView,
  };
  const deps = {
    ...browserTableSyncDeps(),
    online: true,
    fetchGameActions: platform.fetchGameActions,
    postGameAction: platform.postGameAction,
    touchLobby: platform.touchLobby,
    getLobby: platform.getLobby,
    touchDraft: platform.touchDraft,
  };
  show(
    <TableView
      game={onlineFourSeatGame(params.get('game') ?? '', humans, me.id)}
      services={services}
      syncDeps={deps}
      onLeave={onLeave}
    />,
  );
}

if (params.has('online')) {
  void openOnline();
} else {
  const localServices: TableServices = {
    online: false,
    completeGame: () => Promise.reject(new Error('Local play')),
    awardHonor: () => Promise.reject(new Error('Local play')),
    fetchForgeView: () => Promise.reject(new Error('Local play')),
  };
  const game = params.get('seats') === '2' ? localTwoSeatGame() : localFourSeatGame();
  show(<TableView game={game} services={localServices} onLeave={onLeave} />);
}
