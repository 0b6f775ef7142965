// Lets every promise callback that is already due run, including those queued by earlier ones.
export async function flushPromises(rounds = 10): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}
