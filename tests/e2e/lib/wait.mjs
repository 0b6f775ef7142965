// Waiting for conditions instead of sleeping: every wait has a generous timeout and says what it waited for.

/** Resolves with the first truthy value of `condition()` (sync or async); rejects after `timeout` ms. */
export async function waitFor(
  condition,
  { timeout = 20000, interval = 50, message = "condition" } = {},
) {
  const deadline = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await condition();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      const detail = lastError
        ? ` (last error: ${lastError.message ?? lastError})`
        : "";
      throw new Error(
        `timed out after ${timeout} ms waiting for ${message}${detail}`,
      );
    }
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}
