// Before each test file: the model talks to the fake host, as the page's wiring hands it the real one.
import { connectModelHost } from "../model/hostPort";
import { modelHost } from "./fakeHost";

connectModelHost(modelHost);
