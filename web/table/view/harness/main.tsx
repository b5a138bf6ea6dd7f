import { Profiler, StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../styles.css';
import { TableView } from '../TableView';
import type { TableServices } from '../tableServices';
import { localFourSeatGame } from './harnessGame';

// The browser tests' way into a table while no shell opens one: a local four-seat game with three
// bots. Counts commits of the table for the benchmark and records the leave callback.

declare global {
  interface Window {
    __tableHarness: { commits: number; left: number };
  }
}

window.__tableHarness = { commits: 0, left: 0 };
const localServices: TableServices = {
  online: false,
  completeGame: () => Promise.reject(new Error('Local play')),
  awardHonor: () => Promise.reject(new Error('Local play')),
  fetchForgeView: () => Promise.reject(new Error('Local play')),
};

function Harness() {
  return (
    <Profiler id="table" onRender={() => (window.__tableHarness.commits += 1)}>
      <TableView
        game={localFourSeatGame()}
        services={localServices}
        onLeave={() => {
          window.__tableHarness.left += 1;
          document.title = 'Left the table';
        }}
      />
    </Profiler>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Harness />
  </StrictMode>,
);
