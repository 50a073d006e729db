// Consulta da NF na SEFAZ (com a recuperação da chave e do XML e o registro
// dos eventos que só a SEFAZ tinha), cancelamento, inutilização da
// numeração, carta de correção e o gerador de chaves.
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxNF.h"
#include "bridge/QuorDoxPreencheNF.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "fiscal/nfe/pcnEnvEventoNFe.h"
#include "fiscal/nfe/pcnNFe.h"
#include "fiscal/nfe/pcnRetConsSitNFe.h"
#include "issuing/documento/model.documento_comum.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_item.h"
#include "issuing/nfe/model.nf_ref.h"
#include "issuing/nfe/model.nf_substituicao.h"
#include "platform/ArquivoPrivado.h"
#include "platform/EstadosBR.h"
#include "platform/PastaPrograma.h"
#include "data/QuorConfigPapel.h"
#include "issuing/nfe/model.nf_comum.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <memory>

namespace {

const QString Quebra = QStringLiteral("\r\n");

QString Linhas(const QStringList& linhas)
{
    return linhas.join(Quebra);
}

std::unique_ptr<TDoxNFe> NovoComponente(int modelo, TSoltaCertificadoDFe& solta)
{
    auto nfe = NovoComponenteNF(modelo);
    solta.componente = nfe.get();
    return nfe;
}

// Bytes UTF-8 do texto aparado (o limite da SEFAZ para justificativas).
int BytesUTF8(const QString& texto)
{
    return int(texto.trimmed().toUtf8().size());
}

// O XML que o componente tem do documento (o assinado, quando há).
QString XMLDoDocumento(const NotaFiscal& nota)
{
    return nota.XMLVigente();
}

// Pedido de um evento da NF e a resposta da SEFAZ para ele.
struct TPedidoEvento {
    TDoxTipoEvento tipo = TDoxTipoEvento::teNaoMapeado;
    int sequencia = 1;
    QString nProt, xJust, xCorrecao;
    QString chNFeRef; // cancelamento por substituição: a chave da substituta
    QString situacao;   // texto da camada "Carregando"
    QString semResposta; // primeira linha quando a SEFAZ não respondeu
};
struct TRespostaEvento {
    int cStat = 0;
    QString xMotivo, nProt, xml;
    QDateTime dhRegEvento;
};

// Envia um evento da chave e lê a resposta DELE (chave, tipo e sequência
// conferidos pelo motor): resposta de outro evento nunca vira a deste. Sem
// resposta: false com as linhas do pedido em mensagem.
bool EnviaEvento(TDoxNFe& nfe, int idLote, const QString& chave, const TPedidoEvento& pedido,
                 TRespostaEvento& resposta, QString& mensagem)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    TEventoNFe& lote = nfe.EventoNFe();
    lote.Evento.Clear();
    TInfEvento& inf = lote.Evento.New().InfEvento;
    inf.CNPJ = Tools->LimpaDoc(Config->GetCNPJ());
    inf.chNFe = chave;
    inf.dhEvento = NFComum::AgoraNaUFDaEmpresa();
    inf.tpEvento = pedido.tipo;
    inf.nSeqEvento = pedido.sequencia;
    inf.detEvento.nProt = pedido.nProt;
    inf.detEvento.xJust = pedido.xJust;
    inf.detEvento.xCorrecao = pedido.xCorrecao;
    inf.detEvento.SetxCondUso(QString()); // o texto padrão das condições de uso
    if (pedido.tipo == TDoxTipoEvento::teCancSubst) {
        // Quem pede é o próprio emitente (tpAutor 1), no órgão da UF dele.
        inf.detEvento.chNFeRef = pedido.chNFeRef;
        inf.detEvento.cOrgaoAutor = UFParaCodigoIBGE(Config->GetUF());
        inf.detEvento.tpAutor = TtpAutor::tpAutor1;
        inf.detEvento.verAplic = (QStringLiteral("Velmarde ") + Tools->VersaoSistema()).left(20);
    }

    AtualizaStatus(pedido.situacao);
    QString falha;
    try {
        nfe.EnviarEvento(idLote);
    } catch (const std::exception& e) {
        // A resposta é lida do mesmo jeito; a falha só explica a falta dela.
        falha = GaranteUTF8(TextoExcecaoNF(e).toUtf8());
    }

    const TRetInfEvento& ret = lote.Evento.Items(0).RetInfEvento;
    resposta.cStat = ret.cStat;
    resposta.xMotivo = ret.xMotivo;
    resposta.nProt = ret.nProt;
    resposta.xml = ret.XML;
    resposta.dhRegEvento = ret.dhRegEvento;
    if (resposta.cStat == 0) {
        const TNFeEnvEvento& envio = nfe.WebServices().NFeEnvEvento();
        resposta.cStat = envio.cStat;
        resposta.xMotivo = envio.xMotivo;
    }
    resposta.xMotivo = CorrigeUTF8Duplo(resposta.xMotivo);
    if (resposta.cStat == 0) {
        QStringList l{pedido.semResposta};
        if (!falha.isEmpty()) l << QStringLiteral("Detalhe: ") + falha;
        mensagem = Linhas(l);
        return false;
    }
    mensagem = QStringLiteral("cStat %1 - %2").arg(resposta.cStat).arg(resposta.xMotivo);
    return true;
}

// Resposta perdida, ou 573: a consulta da chave diz se o evento ficou.
bool ConfirmaEventoPelaConsulta(TDoxNFe& nfe, int id, const QString& chave, int tpAmb, int tipo, int sequencia,
                                const QString& inicio, QString& mensagem)
{
    return ::ConfirmaEventoPelaConsulta(
        {QStringLiteral("da nota"), QStringLiteral("nesta NF"), QStringLiteral("na NF")}, sequencia, inicio,
        [&] {
            TNFeConsulta& c = nfe.WebServices().NFeConsulta();
            TConsultaDosEventos r;
            try {
                c.Clear();
                c.SetNFeChave(chave);
                c.ExtrairEventos = false;
                c.Executar();
            } catch (const std::exception& e) {
                r.Falha = GaranteUTF8(TextoExcecaoNF(e).toUtf8());
            }
            r.cStat = c.cStat;
            r.xMotivo = CorrigeUTF8Duplo(c.xMotivo);
            return r;
        },
        [&] {
            int outros = 0;
            RegistraEventosNF(nfe, id, chave, outros, tpAmb);
        },
        [&] { return NovoNFEventoModel()->existe(id, tipo, sequencia); }, mensagem);
}

int SituacaoDaConsulta(int cStat)
{
    if (TDoxNFe::CstatConfirmada(cStat)) return 2;
    if (TDoxNFe::CstatCancelada(cStat)) return 4;
    if (cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303) return 5;
    if (cStat == 217) return 3;
    return 0;
}

bool TemItens(int id)
{
    return NovoNFItemModel()->quantidade(id) > 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Buscas de chave e de arquivo

QString ProcuraChaveNoTexto(const QString& texto)
{
    TDoxTools dox;
    QString janela;
    for (const QChar c : texto.toUpper()) {
        const ushort u = c.unicode();
        const bool aceito = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z');
        if (!aceito) {
            janela.clear();
            continue;
        }
        janela += c;
        if (janela.size() == 44) {
            if (dox.ValidaChave(janela, false)) return janela;
            janela.remove(0, 1);
        }
    }
    return {};
}

namespace {
std::atomic<quint64> g_procurasNaPastaXML{0};
} // namespace

quint64 ProcurasNaPastaXML()
{
    return g_procurasNaPastaXML.load(std::memory_order_relaxed);
}

QString ProcuraArquivoXML(const QString& nome, const QString& sufixo)
{
    // Configurações que a função lê (emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigFiscal> Config;
    const QString configurada = Config->GetNFLocalArquivos().trimmed();
    if (configurada.isEmpty()) return {};
    const QString pasta = CaminhoPrograma(configurada);
    if (!QFileInfo(pasta).isDir()) return {};
    // O nome vem de uma chave: só letras e dígitos entram na máscara.
    const QString parte = NomeArquivoDaChave(nome);
    if (parte.isEmpty()) return {};
    g_procurasNaPastaXML.fetch_add(1, std::memory_order_relaxed);
    QDirIterator it(pasta, {parte + sufixo}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

int RegistraEventosNF(TDoxNFe& nfe, int id, const QString& chave, int& outros, int tpAmb)
{
    TDoxTools dox;
    auto eventos = NovoNFEventoModel();
    int adicionados = 0;
    for (const TRetEventoNFeCollectionItem& item : nfe.WebServices().NFeConsulta().procEventoNFe()) {
        const TRetEventoNFe& ev = item.RetEventoNFe;
        const TInfEvento& inf = ev.InfEvento;
        int tipo = 0;
        if (inf.tpEvento == TDoxTipoEvento::teCancelamento || inf.tpEvento == TDoxTipoEvento::teCancSubst) tipo = 1;
        else if (inf.tpEvento == TDoxTipoEvento::teCCe) tipo = 2;
        if (tipo == 0) {
            ++outros;
            continue;
        }
        const QString chaveEvento = dox.ExtraiChave(inf.chNFe);
        if (!chaveEvento.isEmpty() && chaveEvento != chave) continue;
        const int seq = inf.nSeqEvento < 1 ? 1 : inf.nSeqEvento;
        if (eventos->existe(id, tipo, seq)) continue;
        if (ev.retEvento.Count() == 0) continue;
        const TRetInfEvento& ret = ev.retEvento.Items(0).RetInfEvento;
        if (ret.cStat == 0) continue;
        QDateTime registro = ret.dhRegEvento;
        if (!registro.isValid()) registro = inf.dhEvento;
        if (!registro.isValid()) registro = NFComum::AgoraNaUFDaEmpresa();
        const QString descr = (tipo == 1 ? inf.detEvento.xJust : inf.detEvento.xCorrecao).trimmed();
        if (eventos->adiciona(id, tipo, seq, registro, tpAmb, chaveEvento.isEmpty() ? chave : chaveEvento, descr,
                              ret.nProt, ret.cStat, CorrigeUTF8Duplo(ret.xMotivo), ev.XML))
            ++adicionados;
    }
    return adicionados;
}

// ---------------------------------------------------------------------------
// Consulta

bool TDoxTools::ConsultaNF(int id, TRetornoNF& retorno, QString& mensagem)
{
    LimpaRetornoNF(retorno);
    retorno.Situacao = 0;
    mensagem.clear();
    const auto nf = CarregaNF(id, mensagem);
    if (!nf) return false;
    const int situacaoLinha = nf->GetSITUACAO();
    if (situacaoLinha == 0 || situacaoLinha == 6) {
        mensagem = QStringLiteral("Só dá para consultar NF que já foi enviada à SEFAZ.");
        return false;
    }

    // A NF com versão aberta (enviada sem desfecho, ou na fila da
    // contingência) tem um dono só: a consulta a toma como a transmissão a
    // toma, e a trava condicional recusa a nota que outra estação, o envio em
    // segundo plano ou um Transmitir envia agora. Nada muda nela então.
    auto envios = NovoNFEnvioModel();
    // (Só a NF que ainda pode ir à SEFAZ: a autorizada, cancelada ou
    // denegada não é enviada por ninguém.)
    const bool aberta = (situacaoLinha == 1 || situacaoLinha == 3) && NFComEnvioPendente(id);
    // Lido antes da posse, que marca a hora desta tentativa nas versões.
    const bool contingenciaJaTentada = aberta && NFContingenciaJaTentada(id);
    if (aberta && situacaoLinha == 1) {
        // A posse de quem parou no meio (um processo desta estação que já não
        // existe, ou a que passou do prazo) volta a livre.
        RetomaPosseDeProcessoParado(id);
        LiberaPosseAbandonada(id, PrazoPosseContingenciaSegundos, false);
    }
    const TPosseNoProcesso nesteProcesso(id);
    if (aberta) {
        if (!envios->trava(id)) {
            mensagem = TextoNFSendoEnviada(id);
            return false;
        }
    }
    // A posse sai em qualquer saída: a NF volta a livre com as versões abertas
    // como estão (um veredito final já foi gravado nela antes).
    struct TSoltaPosse {
        int id = 0;
        ~TSoltaPosse()
        {
            if (id <= 0) return;
            try {
                SoltaPosseNF(id);
            } catch (const std::exception& e) {
                // A posse vence no prazo; a próxima ação a retoma.
                RegistraErrosLog(QStringLiteral("Consulta da NF"), TextoErro(e));
            }
        }
    } soltaPosse{aberta ? id : 0};

    QString chave = ExtraiChave(nf->GetCHAVE());
    // Número ocupado: a rejeição 539 traz a chave do documento que usou o
    // número. Quando é uma chave que esta mesma NF mandou antes, não é outro
    // documento: é a versão anterior desta NF, consultada como tal.
    bool ocupado = false;
    if (nf->GetCSTAT() == 539) {
        const QString outra = ProcuraChaveNoTexto(nf->GetXMOTIVO());
        TEnvioNF anterior;
        if (!outra.isEmpty()) {
            chave = outra;
            ocupado = !envios->porChave(id, outra, QString(), anterior);
        }
    }
    // A versão enviada com a chave (a pendente, senão a mais nova): é ela que
    // se confere com a SEFAZ, nunca um documento refeito com os dados de hoje.
    // A NF que já tem o veredito da SEFAZ (autorizada ou cancelada) guarda o
    // documento autorizado: é ele que se confere, e não uma versão enviada
    // daqui que a SEFAZ não autorizou (a que deixou a nota com outro conteúdo
    // até o arquivo autorizado tomar o lugar dela).
    const bool comAutorizado = (situacaoLinha == 2 || situacaoLinha == 4) && !Tools->TextoVazio(nf->GetXML());
    TEnvioNF versao;
    bool comVersao = false;
    if (!ocupado && !comAutorizado && ValidaChave(chave, false)) {
        TEnvioNF pendente;
        if (envios->pendente(id, pendente) && pendente.Chave == chave) {
            versao = pendente;
            comVersao = true;
        } else {
            comVersao = envios->porChave(id, chave, QString(), versao);
        }
    }

    std::unique_ptr<TDoxNFe> nfe;
    TSoltaCertificadoDFe solta;
    try {
        nfe = NovoComponente(nf->GetMODELO(), solta);
        TNotasFiscais& notas = nfe->NotasFiscais();
        bool refeita = false;
        // Cada fonte do XML só é tentada enquanto nenhuma deu documento; uma
        // fonte ilegível não impede a próxima.
        auto tenta = [&notas](const std::function<void()>& carrega) {
            try {
                carrega();
            } catch (const std::exception&) {
                notas.Clear();
            }
        };
        if (!ocupado) {
            if (comVersao) {
                AtualizaStatus(QStringLiteral("Lendo o XML enviado..."));
                tenta([&] { notas.LoadFromString(versao.XML); });
            }
            if (notas.Count() == 0 && !Tools->TextoVazio(nf->GetXML())) {
                AtualizaStatus(QStringLiteral("Lendo o XML guardado..."));
                tenta([&] { notas.LoadFromString(nf->GetXML()); });
            }
            if (notas.Count() == 0 && ValidaChave(chave, false)) {
                const QString arquivo = ProcuraArquivoXML(chave, QStringLiteral("-nfe.xml"));
                if (!arquivo.isEmpty()) {
                    AtualizaStatus(QStringLiteral("Lendo o XML gravado em disco..."));
                    tenta([&] { notas.LoadFromFile(arquivo); });
                }
            }
            if (notas.Count() == 0 && nf->GetDATA_EMISSAO().isValid() && TemItens(id)) {
                AtualizaStatus(QStringLiteral("Refazendo o XML da nota..."));
                notas.Clear();
                const QTime hora = nf->GetHORA_EMISSAO().isValid() ? nf->GetHORA_EMISSAO() : QTime(0, 0);
                PreencheNFe(*nfe, nf, QDateTime(nf->GetDATA_EMISSAO(), hora, FusoDaUF(Config->GetUF())));
                // O código numérico e a forma de emissão da própria NF, não os
                // de hoje: a chave refeita é a que foi enviada.
                TIde& ide = notas.Items(0).NFe().Ide;
                const int cnf = envios->codigoNumerico(id);
                if (cnf > 0) ide.cNF = cnf;
                TDoxTipoEmissao tpEmis{};
                if (nf->GetTPEMIS() > 0 && TryStrToTipoEmissao(QString::number(nf->GetTPEMIS()), tpEmis))
                    ide.tpEmis = tpEmis;
                notas.Assinar();
                refeita = notas.Count() > 0;
            }
        }
        const bool carregada = notas.Count() > 0;
        if (!ValidaChave(chave, false) && carregada) chave = ExtraiChave(notas.Items(0).NFe().infNFe.ID);
        if (!ValidaChave(chave, false)) {
            mensagem = Linhas(MotivoSemChaveParaConsultar(nf->GetCHAVE(), QStringLiteral("nesta NF")));
            return false;
        }

        AtualizaStatus(QStringLiteral("Consultando a situação da nota na SEFAZ..."));
        TNFeConsulta& consulta = nfe->WebServices().NFeConsulta();
        QString falha;
        bool levantou = false;
        try {
            consulta.Clear();
            consulta.SetNFeChave(chave);
            consulta.ExtrairEventos = false;
            consulta.Executar();
        } catch (const std::exception& e) {
            levantou = true;
            falha = GaranteUTF8(TextoExcecaoNF(e).toUtf8());
        }

        // A assinatura do XML que temos contra o digest que a SEFAZ registrou,
        // comparados aqui (e não só quando o motor recusa o protocolo).
        const QString digestLocal = carregada ? notas.Items(0).NFe().signature.DigestValue.trimmed() : QString();
        const QString digestSefaz = consulta.protNFe().digVal.trimmed();
        bool assinaturaDiferente = !digestLocal.isEmpty() && !digestSefaz.isEmpty() && digestLocal != digestSefaz;
        bool assinaturaConferida = !digestLocal.isEmpty() && digestLocal == digestSefaz;
        // A SEFAZ tem outra versão que esta NF mandou (mesma chave, outro
        // digest): o documento autorizado é essa versão guardada.
        TEnvioNF autorizada;
        QString xmlVersaoAutorizada;
        if (!ocupado && !digestSefaz.isEmpty() && !assinaturaConferida &&
            envios->porChave(id, chave, digestSefaz, autorizada)) {
            try {
                xmlVersaoAutorizada = MontaNFeProc(autorizada.XML, consulta.Retorno().XMLprotNFe);
            } catch (const std::exception&) {
                xmlVersaoAutorizada.clear();
            }
            if (!xmlVersaoAutorizada.isEmpty()) {
                assinaturaDiferente = false;
                levantou = false;
            }
        }
        if (levantou && !assinaturaDiferente && consulta.cStat == 0) {
            mensagem = QStringLiteral("Não foi possível consultar a NF na SEFAZ: ") + falha;
            return false;
        }

        retorno.cStat = consulta.cStat;
        retorno.xMotivo = CorrigeUTF8Duplo(consulta.xMotivo);
        retorno.nProt = consulta.Protocolo;
        retorno.nProtAutorizacao = consulta.protNFe().nProt.trimmed();
        retorno.DataAutorizacao = consulta.dhRecbto;
        retorno.Chave = chave;
        if (retorno.cStat == 0) {
            mensagem = Linhas({QStringLiteral("A SEFAZ não respondeu à consulta."),
                               QStringLiteral("Confira a internet e tente de novo — nada foi alterado nesta NF.")});
            return false;
        }
        if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = NFComum::AgoraNaUFDaEmpresa();
        int situacao = SituacaoDaConsulta(retorno.cStat);
        if (situacao == 3 && (situacaoLinha == 2 || situacaoLinha == 4)) situacao = 0;
        if (ocupado) situacao = 0;
        // Autorizada na SEFAZ com outro conteúdo: os fatos da SEFAZ ficam na
        // nota (cStat, protocolo, o digest no motivo), nunca os valores daqui
        // como autorizados.
        const bool outroConteudo = carregada && assinaturaDiferente && situacao == 2;
        if (outroConteudo) {
            situacao = snOutroConteudo;
            retorno.xMotivo = DocumentoComum::MotivoOutroConteudo(retorno.xMotivo, digestSefaz);
        }
        retorno.Situacao = situacao;

        // O XML só volta quando é o documento autorizado: o guardado ou o do
        // disco sem assinatura divergente; o refeito só conferido com o digest
        // registrado na SEFAZ.
        const bool serve = carregada && !assinaturaDiferente && (!refeita || assinaturaConferida);
        retorno.SemArquivo = carregada && assinaturaDiferente && (outroConteudo || situacao == 4);
        if (!xmlVersaoAutorizada.isEmpty() && situacao == 2) {
            retorno.XML = xmlVersaoAutorizada;
        } else if (serve && (situacao == 2 || situacao == 4)) {
            NotaFiscal& nota = notas.Items(0);
            retorno.XML = XMLDoDocumento(nota);
            if (situacao == 4) {
                TProcDFe& p = nota.NFe().procNFe;
                p.nProt = consulta.Protocolo;
                p.cStat = consulta.cStat;
                p.xMotivo = consulta.xMotivo;
                p.dhRecbto = consulta.dhRecbto;
                nota.GerarXML();
                retorno.XMLCancelado = nota.XMLAtual();
            }
        }

        if (!ocupado && (situacao == 2 || situacao == 4 || outroConteudo))
            AtualizaArquivoDaConsulta(*nfe, chave, QStringLiteral("-nfe.xml"), retorno.XML, retorno.SemArquivo);

        // O desfecho das versões enviadas: a autorizada (pelo digest) e a que
        // esperava resposta e que a SEFAZ disse não ter.
        // A versão enviada sem resposta que a SEFAZ disse não ter segue à
        // espera do reenvio do mesmo texto.
        bool reenvioPendente = false;
        if (!ocupado) {
            TEnvioNF pendente;
            TEnvioNF conferida;
            if (!xmlVersaoAutorizada.isEmpty()) conferida = autorizada;
            else if (comVersao && assinaturaConferida) conferida = versao;
            if (conferida.ID > 0 && (situacao == 2 || situacao == 4))
                envios->gravaResultado(conferida.ID, reAutorizado, retorno.cStat, retorno.xMotivo, retorno.nProt);
            else if (conferida.ID > 0 && situacao == 5)
                envios->gravaResultado(conferida.ID, reDenegado, retorno.cStat, retorno.xMotivo, retorno.nProt);
            if (retorno.cStat == 217 && envios->pendente(id, pendente) && pendente.Chave == chave) {
                // A versão em contingência (tpEmis 9) é um documento válido: o
                // DANFCe dela pode estar com o consumidor. A SEFAZ não a ter
                // quer dizer que não chegou lá, não que foi recusada: ela volta
                // para a fila da transmissão como está, e nada a assina de novo.
                // As outras também: a SEFAZ não a ter agora não quer dizer que
                // a recusou (o pedido sem resposta pode chegar ainda), e o
                // documento já saiu assinado. A versão segue sem desfecho, e
                // Transmitir manda o mesmo texto depois de uma nova consulta:
                // nada a assina de novo.
                // (A substituída no caixa por outra NFC-e não vai mais à SEFAZ:
                // a versão fica não recebida, e o número, para a inutilização.)
                int substituta = 0;
                const bool naFila = pendente.TpEmis == 9 && envios->voltaParaContingencia(pendente.ID, retorno.xMotivo);
                if (!naFila && NFSubstituidaPendente(id, substituta))
                    envios->gravaResultado(pendente.ID, reRecusado, retorno.cStat, retorno.xMotivo, QString());
                else if (!naFila)
                    reenvioPendente = true;
            }
        }

        // Só um veredito sobre o documento (autorizada, cancelada, denegada)
        // muda a situação de uma NF que segue com versão aberta: 217 ou a
        // recusa do pedido de consulta não a tiram da fila nem a dão como
        // rejeitada. O veredito é gravado aqui, enquanto a posse é desta consulta.
        if (aberta && situacao != 2 && situacao != 4 && situacao != 5 && !outroConteudo && NFComEnvioPendente(id))
            retorno.Situacao = 0;
        if (aberta && ConsultaComVeredito(retorno.Situacao))
            NovoNFModel()->gravaConsulta(id, retorno);

        int adicionados = 0;
        int outros = 0;
        if (!ocupado) {
            try {
                adicionados = RegistraEventosNF(*nfe, id, chave, outros, nf->GetTPAMB());
            } catch (const std::exception&) {
                adicionados = 0;
            }
        }

        QStringList l{QStringLiteral("cStat %1 - %2").arg(retorno.cStat).arg(retorno.xMotivo)};
        if (ocupado) {
            l << QString()
              << QStringLiteral("Esta é a situação da nota que JÁ OCUPOU a sua numeração (chave ") + chave +
                     QStringLiteral(").")
              << QStringLiteral("O número %1 está GASTO: existe documento na SEFAZ com ele, e por isso ele")
                     .arg(nf->GetNNF())
              << QStringLiteral("NÃO pode ser inutilizado — inutilização é só para número que ninguém chegou a usar.")
              << QStringLiteral("O número também não vira buraco na sequência: quem a fecha é o documento que a "
                                "ocupou.")
              << QStringLiteral("A sua NF continua como está — Editar, pôr um número livre e transmitir de novo.");
        } else if (outroConteudo) {
            l << QString() << DocumentoComum::AvisoOutroConteudo(QStringLiteral("Esta NF"), digestSefaz, digestLocal);
        } else if (carregada && assinaturaDiferente) {
            l << QString()
              << QStringLiteral("ATENÇÃO: o XML que temos NÃO é o documento autorizado (a assinatura não confere).")
              << QStringLiteral("A situação foi atualizada, mas esta NF ficou SEM ARQUIVO — avise a contabilidade.");
        } else if (refeita && !Tools->TextoVazio(retorno.XML)) {
            l << QString() << QStringLiteral("O XML desta NF foi REFEITO e conferido com a assinatura registrada na SEFAZ.");
        } else if (situacao == 3 && NFEmContingencia(id)) {
            l << QString()
              << (contingenciaJaTentada
                      ? QStringLiteral("Esta NFC-e foi emitida em CONTINGÊNCIA e o programa já tentou transmiti-la, "
                                       "mas ela não chegou à SEFAZ (o envio ficou sem resposta ou não saiu): é por isso "
                                       "que a SEFAZ não a tem.")
                      : QStringLiteral("Esta NFC-e foi emitida em CONTINGÊNCIA e ainda não foi transmitida: é por isso "
                                       "que a SEFAZ não a tem."))
              << QStringLiteral("O DANFCe dela vale para o consumidor; o programa a transmite sozinho, o mesmo "
                                "documento, quando a comunicação voltar (ou use Transmitir).");
        } else if (situacao == 3 && reenvioPendente) {
            l << QString()
              << (situacaoLinha == 1 ? QStringLiteral("Esta NF foi enviada, ficou sem resposta e estava travada em "
                                                      "\"transmitindo\"; a SEFAZ não a tem.")
                                     : QStringLiteral("Esta NF foi enviada e ficou sem resposta; a SEFAZ não a tem."))
              << QStringLiteral("Use Transmitir: o MESMO documento assinado vai de novo, depois de uma nova consulta "
                                "(ele não é assinado de novo).");
        } else if (situacao == 3 && situacaoLinha == 1) {
            l << QString() << QStringLiteral("Esta NF não chegou a ser autorizada e estava travada em \"transmitindo\".")
              << QStringLiteral("Ela voltou para REJEITADA — dá para corrigir e transmitir de novo.");
        }
        if (adicionados > 0)
            l << QString() << QStringLiteral("%1 evento(s) que estavam só na SEFAZ foram registrados nesta NF.").arg(adicionados);
        if (outros > 0)
            l << QString() << QStringLiteral("A SEFAZ tem ainda %1 evento(s) desta nota que o sistema não registra").arg(outros)
              << QStringLiteral("(manifestação do destinatário, comprovante de entrega e afins).");
        mensagem = Linhas(l);
        return true;
    } catch (const std::exception& e) {
        retorno.Situacao = 0;
        mensagem = QStringLiteral("Falha ao consultar a NF: ") + GaranteUTF8(TextoExcecaoNF(e).toUtf8());
        return false;
    }
}

// ---------------------------------------------------------------------------
// Cancelamento, inutilização e carta de correção

namespace {

// O cancelamento (110111) ou, com a chave da substituta, o cancelamento por
// substituição (110112) da NF autorizada; o evento fica gravado como um
// cancelamento (tipo 1).
bool CancelaComEventoNF(int id, const QString& justificativa, const QString& chaveSubstituta, QString& mensagem)
{
    TDoxTools dox;
    mensagem.clear();
    const auto nf = CarregaNF(id, mensagem);
    if (!nf) return false;
    if (nf->GetSITUACAO() != 2) {
        mensagem = QStringLiteral("Somente NF AUTORIZADA pode ser cancelada.");
        return false;
    }
    const QString just = justificativa.trimmed();
    if (BytesUTF8(just) < 15 || BytesUTF8(just) > 255) {
        mensagem = QStringLiteral("A justificativa do cancelamento tem de ter de 15 a 255 caracteres.");
        return false;
    }
    const QString chave = dox.ExtraiChave(nf->GetCHAVE());
    if (!chaveSubstituta.isEmpty() && nf->GetMODELO() != 65) {
        mensagem = QStringLiteral("O cancelamento por substituição é só da NFC-e (modelo 65).");
        return false;
    }
    if (!dox.ValidaChave(chave, false)) {
        mensagem = QStringLiteral("Esta NF não tem chave de acesso gravada — rode o Consultar antes de cancelar.");
        return false;
    }
    if (Tools->TextoVazio(nf->GetNPROT())) {
        mensagem = Linhas({QStringLiteral("Esta NF não tem o protocolo de autorização gravado, e o cancelamento exige o "
                                          "protocolo."),
                           QStringLiteral("Rode o Consultar primeiro: ele busca o protocolo na SEFAZ.")});
        return false;
    }

    std::unique_ptr<TDoxNFe> nfe; // solto depois do certificado
    TSoltaCertificadoDFe solta;
    try {
        nfe = NovoComponente(nf->GetMODELO(), solta);
        TPedidoEvento pedido;
        pedido.tipo = chaveSubstituta.isEmpty() ? TDoxTipoEvento::teCancelamento : TDoxTipoEvento::teCancSubst;
        pedido.chNFeRef = chaveSubstituta;
        pedido.sequencia = 1;
        pedido.nProt = Tools->SoNumeros(nf->GetNPROT(), true);
        pedido.xJust = just;
        pedido.situacao = QStringLiteral("Enviando o cancelamento para a SEFAZ...");
        pedido.semResposta = QStringLiteral("A SEFAZ não respondeu ao cancelamento.");
        TRespostaEvento r;
        const bool respondeu = EnviaEvento(*nfe, id, chave, pedido, r, mensagem);
        if (!respondeu || r.cStat == 573)
            return ConfirmaEventoPelaConsulta(*nfe, id, chave, nf->GetTPAMB(), 1, 1, mensagem, mensagem);
        if (r.cStat != 135 && r.cStat != 155) return false;
        NovoNFEventoModel()->adiciona(id, 1, 1, r.dhRegEvento.isValid() ? r.dhRegEvento : NFComum::AgoraNaUFDaEmpresa(),
                                      nf->GetTPAMB(), chave, just, r.nProt, r.cStat, r.xMotivo, r.xml);
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao cancelar a NF: ") + GaranteUTF8(TextoExcecaoNF(e).toUtf8());
        return false;
    }
}

} // namespace

bool TDoxTools::CancelaNF(int id, const QString& justificativa, QString& mensagem)
{
    return CancelaComEventoNF(id, justificativa, QString(), mensagem);
}

bool TDoxTools::CancelaSubstituicaoNF(int id, const QString& chaveSubstituta, const QString& justificativa,
                                      QString& mensagem)
{
    if (!ValidaChave(ExtraiChave(chaveSubstituta), false) || ExtraiChave(chaveSubstituta).mid(20, 2) != QLatin1String("65")) {
        mensagem = QStringLiteral("O cancelamento por substituição precisa da chave da NFC-e que substituiu esta.");
        return false;
    }
    return CancelaComEventoNF(id, justificativa, ExtraiChave(chaveSubstituta), mensagem);
}

namespace {

// Resposta aceita da SEFAZ a um pedido de inutilização (102 ou 563).
struct TInutilizacaoNF {
    int cStat = 0;
    int tpAmb = 0;
    QString nProt;
    QString xMotivo;
    QString xml;
};

// Pede à SEFAZ a inutilização da faixa; true quando ela a registrou (102) ou
// já a tinha (563, sem o protocolo dela). Na falha, a mensagem para o usuário.
bool PedeInutilizacao(int modeloNF, int serie, int ano, int inicio, int fim, const QString& just,
                      TInutilizacaoNF& r, QString& mensagem)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    std::unique_ptr<TDoxNFe> nfe; // solto depois do certificado
    TSoltaCertificadoDFe solta;
    try {
        nfe = NovoComponente(modeloNF, solta);

        AtualizaStatus(QStringLiteral("Enviando a inutilização para a SEFAZ..."));
        QString falha;
        try {
            nfe->WebServices().InutilizarNumeracao(Tools->LimpaDoc(Config->GetCNPJ()), just, ano, modeloNF, serie,
                                                  inicio, fim);
        } catch (const std::exception& e) {
            falha = GaranteUTF8(TextoExcecaoNF(e).toUtf8());
        }
        const TNFeInutilizacao& inu = nfe->WebServices().NFeInutilizacao();
        const int cStat = inu.cStat;
        const QString xMotivo = CorrigeUTF8Duplo(inu.xMotivo);
        if (cStat == 0) {
            // Sem resposta, a SEFAZ pode ter registrado a inutilização; pedir
            // de novo é seguro: a faixa já inutilizada volta como 563.
            QStringList l{QStringLiteral("A SEFAZ não respondeu à inutilização: ela pode ter sido registrada."),
                          QStringLiteral("Nada foi marcado aqui. Confira a internet e peça a inutilização de "
                                         "novo — se a SEFAZ já a registrou, ela responde que a faixa já está "
                                         "inutilizada, e a inutilização é registrada.")};
            if (!falha.isEmpty()) l << QStringLiteral("Detalhe: ") + falha;
            mensagem = Linhas(l);
            return false;
        }
        mensagem = QStringLiteral("cStat %1 - %2").arg(cStat).arg(xMotivo);
        if (cStat != 102 && cStat != 563) return false;
        r.cStat = cStat;
        r.tpAmb = inu.tpAmb == TDoxTipoAmbiente::taProducao ? 1 : 2;
        // 563: a faixa já estava inutilizada; o protocolo desta resposta não é o dela.
        r.nProt = cStat == 563 ? QString() : inu.Protocolo;
        r.xMotivo = xMotivo;
        r.xml = inu.XML_ProcInutNFe;
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao inutilizar a numeração: ") + GaranteUTF8(TextoExcecaoNF(e).toUtf8());
        return false;
    }
}

} // namespace

bool TDoxTools::InutilizaNF(int id, const QString& justificativa, QString& mensagem)
{
    mensagem.clear();
    const auto nf = CarregaNF(id, mensagem);
    if (!nf) return false;
    if (nf->GetSITUACAO() != 0 && nf->GetSITUACAO() != 3) {
        mensagem = Linhas({QStringLiteral("Só dá para inutilizar a numeração de NF que NUNCA foi autorizada (rascunho "
                                          "ou rejeitada)."),
                           QStringLiteral("Nota que já existe na SEFAZ se CANCELA, não se inutiliza.")});
        return false;
    }
    // O número só é inutilizável quando nenhuma versão enviada desta NF pode
    // estar na SEFAZ: a sem resposta é consultada antes (e o que a consulta
    // trouxer fica gravado); a autorizada o usou.
    if (NFEmContingencia(id)) {
        // O DANFCe da contingência está com o consumidor: a nota vai à SEFAZ.
        mensagem = Linhas({QStringLiteral("Esta NFC-e foi emitida em CONTINGÊNCIA e aguarda a transmissão: o número "
                                          "está usado e não pode ser inutilizado."),
                           QStringLiteral("Transmita a NF; se a SEFAZ a autorizar e a venda não valer, cancele-a.")});
        return false;
    }
    {
        TEnvioNF semDesfecho;
        if (NovoNFEnvioModel()->pendente(id, semDesfecho)) {
            TRetornoNF consulta;
            QString resposta;
            AtualizaStatus(QStringLiteral("Esta NF foi enviada sem resposta: consultando antes de inutilizar..."));
            if (ConsultaNF(id, consulta, resposta) && ConsultaComVeredito(consulta.Situacao))
                NovoNFModel()->gravaConsulta(id, consulta);
            // A SEFAZ não a tem (217): o usuário escolheu inutilizar o número
            // em vez de mandar de novo o mesmo documento; a inutilização
            // também barra o documento se ele ainda chegar lá.
            if (consulta.cStat == 217 && NovoNFEnvioModel()->pendente(id, semDesfecho))
                NovoNFEnvioModel()->gravaResultado(semDesfecho.ID, reRecusado, consulta.cStat, consulta.xMotivo,
                                                   QString());
            if (NovoNFEnvioModel()->pendente(id, semDesfecho)) {
                mensagem = Linhas({QStringLiteral("Esta NF foi enviada à SEFAZ e a resposta não chegou: ela pode estar "
                                                  "AUTORIZADA, e então o número não pode ser inutilizado."),
                                   QStringLiteral("A consulta feita agora não resolveu: Use Consultar na NF primeiro, "
                                                  "assim que a internet voltar."),
                                   resposta});
                return false;
            }
        }
        bool autorizada = false;
        for (const TEnvioNF& e : NovoNFEnvioModel()->daNF(id)) autorizada = autorizada || e.Resultado == reAutorizado;
        std::shared_ptr<INF> atual;
        NovoNFModel()->find(id, atual);
        if (atual && atual->GetSITUACAO() != 0 && atual->GetSITUACAO() != 3) autorizada = true;
        if (autorizada) {
            mensagem = Linhas({QStringLiteral("Esta NF (ou uma versão dela) está na SEFAZ: o número está usado e não "
                                              "pode ser inutilizado."),
                               QStringLiteral("A situação da NF mostra o que a SEFAZ tem; Consultar traz de novo a "
                                              "situação e o XML autorizados.")});
            return false;
        }
    }
    const QString just = justificativa.trimmed();
    if (BytesUTF8(just) < 15 || BytesUTF8(just) > 255) {
        mensagem = QStringLiteral("A justificativa da inutilização tem de ter de 15 a 255 caracteres.");
        return false;
    }
    const int nnf = nf->GetNNF();
    if (nnf <= 0) {
        mensagem = QStringLiteral("Esta NF não tem número — não há numeração para inutilizar.");
        return false;
    }

    bool ok = false;
    int serie = nf->GetSERIE().trimmed().toInt(&ok);
    if (!ok) serie = 0;
    auto modelo = NovoNFModel();
    const int ano = modelo->anoNumeracao(id);
    const int modeloNF = nf->GetMODELO();
    TInutilizacaoNF r;
    if (!PedeInutilizacao(modeloNF, serie, ano, nnf, nnf, just, r, mensagem)) return false;
    try {
        NovoNFEventoModel()->adiciona(
            id, 3, 1, NFComum::AgoraNaUFDaEmpresa(), nf->GetTPAMB(), QString(),
            QStringLiteral("Numeração %1, série %2, modelo %3, ano %4 - %5").arg(nnf).arg(serie).arg(modeloNF).arg(ano).arg(just),
            r.nProt, r.cStat, r.xMotivo, r.xml);
        if (!modelo->marcaInutilizada(id, r.cStat, r.nProt, r.xMotivo))
            mensagem = Linhas({mensagem, QString(),
                               QStringLiteral("A numeração foi inutilizada na SEFAZ, mas a NF mudou de situação "
                                              "nesse meio tempo e não foi marcada como inutilizada.")});
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao inutilizar a numeração: ") + GaranteUTF8(TextoExcecaoNF(e).toUtf8());
        return false;
    }
}

bool TDoxTools::InutilizaNumeracaoNF(int modelo, const QString& serie, int inicio, int fim,
                                     const QString& justificativa, QString& mensagem)
{
    mensagem.clear();
    const QString just = justificativa.trimmed();
    if (BytesUTF8(just) < 15 || BytesUTF8(just) > 255) {
        mensagem = QStringLiteral("A justificativa da inutilização tem de ter de 15 a 255 caracteres.");
        return false;
    }
    try {
        mensagem = RecusaInutilizacaoSemNF(modelo, serie, inicio, fim);
        if (!mensagem.isEmpty()) return false;
        // A faixa fica fora da numeração antes de o pedido sair: a venda
        // feita enquanto a SEFAZ responde não toma um número dela.
        mensagem = ReservaFaixaParaInutilizar(modelo, serie, inicio, fim);
        if (!mensagem.isEmpty()) return false;
        struct TSolta {
            int modelo, inicio, fim;
            const QString& serie;
            ~TSolta() { SoltaFaixaReservada(modelo, serie, inicio, fim); }
        } solta{modelo, inicio, fim, serie};
        const int ano = NFComum::AgoraNaUFDaEmpresa().date().year();
        TInutilizacaoNF r;
        if (!PedeInutilizacao(modelo, NormalizaSerieNF(serie).toInt(), ano, inicio, fim, just, r, mensagem))
            return false;
        GravaInutilizacaoSemNF(modelo, serie, ano, inicio, fim, r.tpAmb, just, r.nProt, r.cStat, r.xMotivo, r.xml);
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao inutilizar a numeração: ") + GaranteUTF8(TextoExcecaoNF(e).toUtf8());
        return false;
    }
}

bool TDoxTools::GeraChaveNF(int modelo, int serie, int numero, const QDate& mesAno, QString& chave,
                            QString& mensagem)
{
    chave.clear();
    mensagem.clear();
    if (modelo != 55 && modelo != 65) {
        mensagem = QStringLiteral("Só existe chave de NF-e (55) e NFC-e (65) aqui.");
        return false;
    }
    const QString uf = Config->GetUF().trimmed();
    const int cUF = UFParaCodigoIBGE(uf);
    if (cUF <= 0) {
        mensagem = QStringLiteral("A UF do emitente não está configurada — sem ela não há chave.");
        return false;
    }
    const QString cnpj = Tools->LimpaDoc(Config->GetCNPJ());
    if (cnpj.size() != 14) {
        mensagem = QStringLiteral("O CNPJ do emitente não está configurado (ou não tem 14 dígitos).");
        return false;
    }
    if (serie < 0 || serie > 999) {
        mensagem = QStringLiteral("A série tem de estar entre 0 e 999.");
        return false;
    }
    if (numero < 1 || numero > 999999999) {
        mensagem = QStringLiteral("O número tem de estar entre 1 e 999.999.999.");
        return false;
    }
    if (!mesAno.isValid()) {
        mensagem = QStringLiteral("Informe o mês/ano da numeração.");
        return false;
    }
    // O mês da SEFAZ é o do estado da empresa, não o do fuso da máquina.
    const QDate hoje = NFComum::AgoraNaUFDaEmpresa().date();
    if (mesAno.year() * 12 + mesAno.month() > hoje.year() * 12 + hoje.month()) {
        mensagem = QStringLiteral("O mês/ano não pode ser maior que o de hoje.");
        return false;
    }
    // Meio do mês, na hora da própria UF: o AAMM da chave é o mês dado,
    // qualquer que seja o fuso da máquina.
    const QDateTime emissao(QDate(mesAno.year(), mesAno.month(), 15), QTime(12, 0), FusoDaUF(uf));
    const QString montada =
        MontarChaveAcesso(cUF, emissao, cnpj, serie, numero, 1, GeraCodigoNumerico(numero), modelo, -1);
    if (!ChaveAcessoValida(montada)) {
        mensagem = QStringLiteral("A chave montada não passou na validação do dígito verificador.");
        return false;
    }
    chave = montada;
    return true;
}

bool TDoxTools::CartaCorrecaoNF(int id, const QString& correcao, QString& mensagem)
{
    mensagem.clear();
    const auto nf = CarregaNF(id, mensagem);
    if (!nf) return false;
    if (nf->GetMODELO() != 55) {
        mensagem = QStringLiteral("A carta de correção só existe para a NF-e modelo 55.");
        return false;
    }
    if (nf->GetSITUACAO() != 2) {
        mensagem = QStringLiteral("Somente NF AUTORIZADA aceita carta de correção.");
        return false;
    }
    const QString texto = correcao.trimmed();
    const int caracteres = int(texto.toUcs4().size());
    if (caracteres < 15 || caracteres > 1000) {
        mensagem = QStringLiteral("O texto da correção tem de ter de 15 a 1000 caracteres.");
        return false;
    }
    const QString chave = ExtraiChave(nf->GetCHAVE());
    if (!ValidaChave(chave, false)) {
        mensagem = QStringLiteral("Esta NF não tem chave de acesso gravada — rode o Consultar antes.");
        return false;
    }

    std::unique_ptr<TDoxNFe> nfe; // solto depois do certificado
    TSoltaCertificadoDFe solta;
    try {
        auto eventos = NovoNFEventoModel();
        const int seq = eventos->proximaSequencia(id, 2);
        if (seq > 20) {
            mensagem = QStringLiteral("Esta NF já tem 20 cartas de correção — é o limite por nota.");
            return false;
        }
        nfe = NovoComponente(nf->GetMODELO(), solta);
        TPedidoEvento pedido;
        pedido.tipo = TDoxTipoEvento::teCCe;
        pedido.sequencia = seq;
        pedido.xCorrecao = texto;
        pedido.situacao = QStringLiteral("Enviando a carta de correção para a SEFAZ...");
        pedido.semResposta = QStringLiteral("A SEFAZ não respondeu à carta de correção.");
        TRespostaEvento r;
        const bool respondeu = EnviaEvento(*nfe, id, chave, pedido, r, mensagem);
        if (!respondeu || r.cStat == 573)
            return ConfirmaEventoPelaConsulta(*nfe, id, chave, nf->GetTPAMB(), 2, seq, mensagem, mensagem);
        if (r.cStat != 135 && r.cStat != 136) return false;
        // A linha é a do evento enviado: a sequência dele e a resposta que a
        // SEFAZ deu a ele.
        eventos->adiciona(id, 2, seq, r.dhRegEvento.isValid() ? r.dhRegEvento : NFComum::AgoraNaUFDaEmpresa(),
                          nf->GetTPAMB(), chave, texto, r.nProt, r.cStat, r.xMotivo, r.xml);
        if (r.cStat == 136)
            mensagem = Linhas({mensagem, QString(),
                               QStringLiteral("ATENÇÃO: a carta foi registrada, mas a SEFAZ NÃO a vinculou à NF-e."),
                               QStringLiteral("Rode o Consultar para conferir a situação desta nota.")});
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao enviar a carta de correção: ") + GaranteUTF8(TextoExcecaoNF(e).toUtf8());
        return false;
    }
}
