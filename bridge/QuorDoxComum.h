#pragma once
// Partes iguais na NF-e, no CT-e e no MDF-e: o certificado solto na saída,
// a linha de crédito das impressões e o status do serviço da SEFAZ (a
// conferência antes da consulta e o texto da resposta).
#include "bridge/QuorDoxConfigura.h"
#include "fiscal/engine/DoxDFeConversao.h"

#include <QStringList>

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <exception>
#include <functional>

class TDoxDFe;

// Solta o certificado do componente na saída, aconteça o que acontecer.
struct TSoltaCertificadoDFe {
    TDoxDFe* componente = nullptr;
    ~TSoltaCertificadoDFe();
};

// O texto sem brancos nem caracteres de controle (até U+0020) nas pontas.
QString AparaControles(const QString& texto);

// Código guardado como número, convertido pelo conversor do motor a partir
// do texto decimal (o sucesso não é lido: fica o padrão do conversor).
template <typename T, typename F>
T ConverteCodigo(F conversor, int valor)
{
    bool ok = false;
    return conversor(ok, QString::number(valor));
}

// A pasta escolhida para exportar, em destino com a barra no fim; vazia
// (semPasta vai na mensagem) ou inexistente: false.
bool PastaDeExportacao(const QString& pasta, const QString& semPasta, QString& destino, QString& mensagem);

// Linha de crédito das impressões: "Velmarde - " e o endereço do fabricante
// (CONFIG "SITE_FABRICANTE"); sem ele, ou sem banco, só "Velmarde".
QString LinhaCreditoImpressoes();

// Por que não dá para consultar: UF da empresa vazia ou nenhum schema (.xsd)
// em pastaSchemas (subpasta: "NFe", "CTe" ou "MDFe", citada na orientação).
// Vazio: pode consultar.
QString ImpedimentoStatusServico(const QString& pastaSchemas, const QString& subpasta);

// Texto da resposta, uma linha por dado (CR LF): cStat e motivo, ambiente,
// UF e modelo, versão do aplicativo, tempo médio e, quando vierem, a
// previsão de retorno e a observação.
QString TextoStatusServico(int cStat, const QString& xMotivo, TDoxTipoAmbiente tpAmb, const QString& modelo,
                           const QString& verAplic, int tMed, const QDateTime& dhRetorno, const QString& xObs);

// O mesmo, lido da resposta do serviço de qualquer modelo.
template <typename TStatus>
QString TextoStatusServico(const TStatus& s, const QString& modelo)
{
    return TextoStatusServico(s.cStat, s.xMotivo, s.tpAmb, modelo, s.verAplic, s.TMed, s.dhRetorno, s.xObs);
}

// Texto da falha de comunicação com a SEFAZ.
QString FalhaStatusServico(const std::exception& e);

// Status do serviço com um componente novo: configura(componente) o prepara
// e servico(componente) dá o serviço de status dele. O texto da resposta (ou
// do que impediu a consulta, ou da falha) vai em texto; true com cStat 107.
template <typename TComponente, typename FConfigura, typename FServico>
bool ConsultaStatusServico(const QString& pastaSchemas, const QString& subpasta, const QString& modelo,
                           FConfigura configura, FServico servico, QString& texto)
{
    texto = ImpedimentoStatusServico(pastaSchemas, subpasta);
    if (!texto.isEmpty()) return false;
    try {
        TComponente componente;
        TSoltaCertificadoDFe solta{&componente};
        configura(componente);
        auto& s = servico(componente);
        s.Executar();
        texto = TextoStatusServico(s, modelo);
        return s.cStat == 107;
    } catch (const std::exception& e) {
        texto = FalhaStatusServico(e);
        return false;
    }
}

// Resposta do envio de um evento do CT-e ou do MDF-e: a do próprio evento
// quando veio; sem ela (cStat 0), a do lote. O motivo sai com o UTF-8
// corrigido; cStat 0 é falta de resposta.
template <typename TServicoEvento>
void LeRespostaEvento(const TServicoEvento& servico, int& cStat, QString& motivo, QString& protocolo, QString& xml,
                      QDateTime& registro)
{
    cStat = 0;
    if (servico.EventoRetorno && servico.EventoRetorno->retEvento.Count() > 0) {
        const auto& r = servico.EventoRetorno->retEvento.Items(0).RetInfEvento;
        cStat = r.cStat;
        motivo = r.xMotivo;
        protocolo = r.nProt;
        xml = r.XML;
        registro = r.dhRegEvento;
    }
    if (cStat == 0) {
        cStat = servico.cStat;
        motivo = servico.xMotivo;
    }
    motivo = CorrigeUTF8Duplo(motivo);
}

// Data gravada de um evento trazido pela consulta: a do registro na SEFAZ;
// sem ela, a do evento; sem nenhuma, a hora do estado da empresa.
QDateTime RegistroDoEventoConsultado(const QDateTime& registro, const QDateTime& dhEvento);

// Grava os eventos que a consulta do CT-e ou do MDF-e trouxe e a linha ainda
// não tem; devolve quantos gravou. evento(i) dá o i-ésimo dos quantos;
// tipoDe(inf) o tipo gravado (0: tipo que o sistema não registra, contado em
// outros); chaveDe(inf) a chave do evento (vazia: a do documento).
// Evento de outra chave, já gravado ou sem resposta da SEFAZ fica de fora;
// descricaoDe(tipo, inf) dá o texto gravado.
template <typename TEventos, typename FEvento, typename FTipo, typename FChave, typename FDescricao>
int GravaEventosConsultados(TEventos& eventos, int id, const QString& chave, int tpAmb, int& outros, int quantos,
                            FEvento evento, FTipo tipoDe, FChave chaveDe, FDescricao descricaoDe)
{
    int gravados = 0;
    for (int i = 0; i < quantos; ++i) {
        const auto& ev = evento(i);
        const auto& inf = ev.InfEvento;
        const int tipo = tipoDe(inf);
        if (tipo == 0) {
            ++outros;
            continue;
        }
        const QString ch = chaveDe(inf);
        if (!ch.isEmpty() && ch != chave) continue;
        const int seq = std::max(1, inf.nSeqEvento);
        if (eventos.existe(id, tipo, seq)) continue;
        if (ev.retEvento.Count() == 0) continue;
        const auto& r = ev.retEvento.Items(0).RetInfEvento;
        if (r.cStat == 0) continue;
        const QDateTime registro = RegistroDoEventoConsultado(r.dhRegEvento, inf.dhEvento);
        if (eventos.adiciona(id, tipo, seq, registro, tpAmb, ch.isEmpty() ? chave : ch, descricaoDe(tipo, inf), r.nProt,
                             r.cStat, CorrigeUTF8Duplo(r.xMotivo), ev.XML))
            ++gravados;
    }
    return gravados;
}

// Um evento cuja resposta se perdeu (ou que a SEFAZ recusou por já ter um
// evento com a mesma sequência) pode estar registrado: a consulta da chave
// traz os eventos do documento, os que faltam entram no sistema, e o pedido
// vale como feito quando o dele está lá. Igual na NF-e, no CT-e e no MDF-e;
// cada um diz como consulta, como grava os eventos consultados e como sabe
// se o evento pedido ficou gravado, e os nomes que vão nas mensagens.
struct TDocumentoDoEvento {
    QString Do;     // "da nota", "do CT-e"
    QString Neste;  // "nesta NF", "neste CT-e"
    QString No;     // "na NF", "no CT-e"
};
struct TConsultaDosEventos {
    int cStat = 0;  // 0: sem resposta
    QString xMotivo;
    QString Falha;  // o texto da falha, quando houve
};
bool ConfirmaEventoPelaConsulta(const TDocumentoDoEvento& documento, int sequencia, const QString& inicio,
                                const std::function<TConsultaDosEventos()>& consulta,
                                const std::function<void()>& gravaEventosConsultados,
                                const std::function<bool()>& eventoGravado, QString& mensagem);

// A cópia do documento autorizado na pasta dos XML (achado: o arquivo da
// chave já encontrado na pasta; vazio: o nome que o componente calcula),
// regravada do banco quando falta ou está vazia: a gravação do processado não
// espera o disco, porque é o banco que guarda o documento enviado e o
// autorizado, e é dele que a impressão e a exportação leem. Esta regravação
// vai até o disco. true quando gravou.
bool RegravaCopiaQueFalta(TDoxDFe& componente, const QString& achado, const QString& calculado, const QString& xml);

// O arquivo do documento em disco (chave + sufixo, onde a transmissão gravou
// o assinado) depois de o Consultar resolver a situação: com o documento
// processado (processado, o assinado com o protocolo), ele passa a ser esse
// texto; quando a SEFAZ tem outro documento com esta chave (semArquivo), o
// nosso sai do caminho, guardado com o nome terminado em ".nao-autorizado".
// Uma falha de disco não desfaz a consulta (o banco guarda o documento).
void AtualizaArquivoDaConsulta(TDoxDFe& componente, const QString& chave, const QString& sufixo,
                               const QString& processado, bool semArquivo);
// A hora ("hh:mm", no relógio desta máquina) em que a posse de uma transmissão
// interrompida vence, daqui a segundos: o minuto seguinte, para a retomada já
// valer nele.
QString HoraDaRetomada(int segundos);

// O documento autorizado (processado: o assinado com o protocolo) no arquivo
// dele em disco, por qualquer caminho que o adote ou o mande: a consulta, a
// retomada de um envio interrompido, o envio em segundo plano. O arquivo que
// a transmissão gravou com o assinado passa a ser o processado; sem arquivo
// na pasta, nada muda (o banco guarda o documento, e a exportação e a
// impressão leem dele). Uma falha de disco não desfaz a autorização.
void GravaArquivoAutorizado(TDoxDFe& componente, const QString& chave, const QString& sufixo,
                            const QString& processado);

// Por que a consulta não tem chave a perguntar: a gravada no documento com o
// dígito verificador errado, ou nenhuma (sem XML nem data de emissão para
// refazê-lo). doc é "desta NF", "deste CT-e"...; as linhas da mensagem.
QStringList MotivoSemChaveParaConsultar(const QString& chaveGravada, const QString& doc);
// Por que o documento autorizado na SEFAZ com outro conteúdo não é impresso
// nem exportado, e o caminho para sair dessa situação (doc: "Esta NF";
// autorizado: "autorizada" ou "autorizado"; acao: "impresso", "exportado").
QString MensagemSemImpressaoOutroConteudo(const QString& doc, const QString& autorizado,
                                          const QString& acao = QStringLiteral("impresso"));
