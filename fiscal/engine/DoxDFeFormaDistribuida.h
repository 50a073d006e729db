#pragma once
// A forma de um documento que a distribuição de DF-e entregou (o docZip
// desempacotado), antes de qualquer leitura: o resumo da nota (resNFe), a
// nota processada (nfeProc), o resumo do evento (resEvento) ou o evento
// processado (procEventoNFe), cada um inteiro no schema oficial da sua
// versão, com os schemas que o programa leva consigo.
#include <QString>

struct _xmlDoc;

// Vazio quando a árvore já lida (LeArquivoDeFora) é uma dessas formas e segue
// o schema dela; senão, o motivo em português (nunca vazio), como o de
// ConfereFormaOficialDaArvore, com a mesma pasta de schemas das configurações.
QString ConfereFormaDistribuidaDaArvore(_xmlDoc* doc, const QString& pastaSchemas);
