// Writes beside each of the page's files its gzip and Brotli forms (NAME.gz,
// NAME.br), at the strongest settings, for static servers that send a
// stored compressed form to a browser that accepts it instead of
// compressing at each request.
//
//   node precompress.mjs FOLDER
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const folder = process.argv[2];
for (const name of fs.readdirSync(folder)) {
  if (/\.(gz|br)$/.test(name)) continue;
  const file = path.join(folder, name);
  const data = fs.readFileSync(file);
  fs.writeFileSync(`${file}.gz`, zlib.gzipSync(data, { level: 9 }));
  fs.writeFileSync(`${file}.br`, zlib.brotliCompressSync(data, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
              [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
  }));
}
