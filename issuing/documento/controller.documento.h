#pragma once
// Partes iguais dos controladores do CT-e e do MDF-e: o aviso de uma
// transmissão que não terminou autorizada e a cópia automática do XML e do
// PDF de um documento autorizado.
#include <QString>

#include <functional>

// A transmissão não terminou autorizada: o erro da SEFAZ (cStat > 0), o
// aviso de quem nem montou o documento (sem chave), o documento enviado sem
// desfecho (situação 1: segue transmitindo, o motivo diz o que fazer) ou o
// que não saiu e voltou para rejeitado. documento: "CT-e", "MDF-e".
void AvisaTransmissaoNaoAutorizada(const QString& titulo, const QString& documento, int cStat, int situacao,
                                   const QString& chave, const QString& motivo);

// Liga (true, com o título) e desliga a camada "Carregando" da tela.
using TMostraCarregando = std::function<void(bool, const QString&)>;
// Manda o XML e o PDF para a pasta; false com o motivo em mensagem.
using TExportaDocumento = std::function<bool(const QString& pasta, QString& mensagem)>;

// A cópia automática de um documento autorizado: só com a pasta da
// exportação automática configurada e o modelo na lista (modelos separados
// por vírgula); a falha vira aviso, sem desfazer a autorização.
void ExportaAutomaticoDocumento(const QString& pasta, const QString& modelos, int modelo, const QString& documento,
                                const TMostraCarregando& carregando, const TExportaDocumento& exporta);
