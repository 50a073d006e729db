#pragma once
// Conferência de um pedido SOAP como a autorizadora o confere, para as
// autorizadoras falsas dos testes: o envelope precisa ser XML bem formado
// (uma só declaração XML, no início), um envelope SOAP 1.2 cujo corpo traz o
// elemento da mensagem (nfeDadosMsg, cteDadosMsg, mdfeDadosMsg...) com um só
// elemento dentro, e esse elemento precisa ser válido pelo esquema oficial
// (data/schemas) do seu nome e versão. Nos eventos da NF-e o esquema é o do
// tipo do evento (cancelamento, carta de correção), quando há um.
//
//   sefaz.ConfereCom(ConfereRequisicaoSefaz);      // autorizadora estrita
//   const QString motivo = ConferePedidoSefaz(corpo);   // "" = aceito
#include <QByteArray>
#include <QString>

struct TRequisicaoHttps;

// "" quando o pedido seria aceito; senão o motivo, em texto.
QString ConferePedidoSefaz(const QByteArray& corpoSoap);
// O mesmo para uma requisição do servidor HTTPS falso.
QString ConfereRequisicaoSefaz(const TRequisicaoHttps& requisicao);

// Erros de validação do documento pelo esquema dado (caminho do .xsd); ""
// quando é válido. Documento malformado também é erro.
QString ErrosPeloEsquema(const QString& xml, const QString& arquivoEsquema);
// Erros do documento pelo esquema oficial do seu elemento raiz (nome e
// versão, como "procEventoNFe_v1.00.xsd"); erro também quando não há esquema.
QString ErrosPeloEsquemaDoDocumento(const QString& xml);
// Caminho do esquema oficial para o elemento (nome local, namespace e
// versão); "" quando não há.
QString EsquemaOficial(const QString& nome, const QString& nameSpace, const QString& versao,
                       const QString& tipoEvento = QString());
