// A loopback HTTP proxy that tunnels every CONNECT to a single local port, whatever host it names.
// The test build of the real window sends its HTTPS through it (QM_TEST_HTTPS_PROXY), so requests to
// the card service's compiled-in host reach the loopback stub.
import { createServer, type IncomingMessage } from 'node:http';
import { connect, type AddressInfo, type Socket } from 'node:net';
import type { Duplex } from 'node:stream';

export interface ConnectProxy {
  port: number;
  /** The targets ("host:port") of the CONNECT requests seen so far, in order. */
  readonly targets: string[];
  stop(): Promise<void>;
}

export async function startConnectProxy(targetPort: number): Promise<ConnectProxy> {
  const targets: string[] = [];
  const sockets = new Set<Duplex>();
  const server = createServer((_request, response) => {
    response.writeHead(405, { Connection: 'close' });
    response.end();
  });
  server.on('connect', (request: IncomingMessage, client: Duplex, head: Buffer) => {
    targets.push(request.url ?? '');
    const upstream: Socket = connect(targetPort, '127.0.0.1', () => {
      client.write('HTTP/1.1 200 Connection Established\r\n\r\n');
      if (head.length) upstream.write(head);
      upstream.pipe(client);
      client.pipe(upstream);
    });
    for (const socket of [client, upstream]) {
      sockets.add(socket);
      socket.on('close', () => sockets.delete(socket));
      socket.on('error', () => socket.destroy());
    }
    // Either side closing ends the tunnel.
    upstream.on('close', () => client.destroy());
    client.on('close', () => upstream.destroy());
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    port,
    targets,
    stop: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
