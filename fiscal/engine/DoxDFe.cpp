/*
 * Base component for electronic fiscal documents: it sets up configuration and SSL, finds service
 * addresses and schemas, saves files, reports errors and sends e-mail. LerVersaoDeParams and
 * LerURLDeParams go through LerServico to LerServicoIni, which reads the service table with
 * LerChaveServico and settles the version with LocalizarArquivoSchema. In these searches versao
 * goes in as the highest version wanted and comes out as the one found. The table and the schema
 * list are loaded on first use and kept in the object. Failures in saving pass through the log
 * handler, which decides whether an exception is thrown.
 */
#include "fiscal/engine/DoxDFe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "platform/ArquivoPrivado.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <list>
#include <mutex>
#include <cstdio>
#include <cstring>

#include <cmath>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Versões comparadas em centésimos ("3.10" e 3.1 são a mesma).
qint64 Centesimos(double versao)
{
    // Rounds because many decimals have no exact binary form: 4.35 * 100 comes out just under 435,
    // and cutting it would give 434.
    return qint64(std::llround(versao * 100.0));
}

// Keys and schema names carry two decimals with a point, whatever the locale: 4 becomes "4.00".
QString VersaoComDuasCasas(double versao)
{
    return QString::number(versao, 'f', 2);
}

} // namespace

TDoxDFe::TDoxDFe()
{
    // While this constructor runs the derived part does not exist yet, so overrides in a derived
    // class are not reached from this call.
    Criar();
}

TDoxDFe::~TDoxDFe()
{
    // As configurações repassam valores ao SSL: somem antes dele.
    m_Configuracoes.reset();
    m_SSL.reset();
}

std::unique_ptr<TConfiguracoes> TDoxDFe::CreateConfiguracoes()
{
    return std::make_unique<TConfiguracoes>(this);
}

// Puts the object in its starting state. It also drops the mail and integrator links and the event
// handlers, so those have to be assigned after it has run.
void TDoxDFe::Criar()
{
    // Comes first because the SSL settings below are copied out of it.
    m_Configuracoes = CreateConfiguracoes();
    m_MAIL = nullptr;
    m_Integrador = nullptr;
    m_SSL = std::make_unique<TDFeSSL>();
    m_ListaDeSchemas.clear();
    m_PathDeSchemas.clear();

    TConfiguracoes& c = *m_Configuracoes;
    m_SSL->SetURLPFX(c.Certificados().URLPFX());
    m_SSL->SetArquivoPFX(c.Certificados().ArquivoPFX());
    if (!c.Certificados().DadosPFX().isEmpty()) m_SSL->SetDadosPFX(c.Certificados().DadosPFX());
    m_SSL->SetNameSpaceURI(GetNameSpaceURI());
    m_SSL->SetNumeroSerie(c.Certificados().NumeroSerie());
    m_SSL->SetSenha(c.Certificados().Senha());
    m_SSL->SetProxyHost(c.WebServices().ProxyHost());
    m_SSL->SetProxyPass(c.WebServices().ProxyPass());
    m_SSL->SetProxyPort(c.WebServices().ProxyPort());
    m_SSL->SetProxyUser(c.WebServices().ProxyUser());
    m_SSL->SetTimeOut(c.WebServices().TimeOut());
    m_SSL->SetArquivoCA(c.WebServices().ArquivoCA());
    m_SSL->SetTimeOutPorThread(c.WebServices().TimeOutPorThread());
    m_SSL->SetSSLType(c.WebServices().SSLType());
    m_SSL->SetSSLCryptLib(c.Geral().SSLCryptLib());
    m_SSL->SetSSLHttpLib(c.Geral().SSLHttpLib());
    m_SSL->SetSSLXmlSignLib(c.Geral().SSLXmlSignLib());

    OnTransmit = nullptr;
    OnTransmitError = nullptr;
    OnTransmitted = nullptr;
    OnStatusChange = nullptr;
    OnGerarLog = nullptr;

    // Forgets the service table, so the next LerParamsIni(true) builds it again from the new
    // configuration.
    m_IniParams = TArquivoIni();
    m_IniParamsCarregado = false;
}

// ---------------------------------------------------------------- tabela de serviços

void TDoxDFe::LerParamsIni(bool apenasSeNaoLida)
{
    // With true, a table already loaded is reused. With false it is parsed again from Params,
    // which picks up changes made there; LoadParams itself runs just when Params is empty.
    if (apenasSeNaoLida && m_IniParamsCarregado) return;
    TWebServicesConf& ws = m_Configuracoes->WebServices();
    if (ws.Params().isEmpty()) ws.LoadParams();
    m_IniParams.DefineTexto(ws.Params().join(QLatin1Char('\n')).toUtf8());
    m_IniParamsCarregado = true;
}

// Finds the value of a service in one section, for the highest version not above the one asked.
// With keys for 3.00 and 4.00 and 3.10 asked, there is no exact key, so 3.00 is chosen and versao
// returns as 3.00. It returns as 0 when no versioned key fits.
void TDoxDFe::LerChaveServico(const QString& secao, const QString& servico, double& versao, QString& valor)
{
    valor.clear();
    double encontrada = 0;
    LerParamsIni(true);
    // A missing section leaves versao as it was and valor empty, which LerServicoIni takes as
    // address not found.
    if (!m_IniParams.ExisteSecao(secao)) return;

    // The underscore is part of the prefix so that a service does not pick up the keys of another
    // whose name merely begins with the same letters.
    const QString prefixo = (servico + QLatin1Char('_')).toUpper();
    QString vencedora = prefixo + VersaoComDuasCasas(versao);
    if (!m_IniParams.LeTexto(secao, vencedora).isEmpty()) {
        encontrada = versao;
    } else {
        vencedora.clear();
        for (const QString& chave : m_IniParams.Chaves(secao)) {
            const QString k = chave.toUpper();
            if (!k.startsWith(prefixo)) continue;
            bool ok = false;
            double n = k.mid(prefixo.size()).toDouble(&ok);
            // A suffix that is not a number counts as version 0 and so cannot beat what was found
            // before.
            if (!ok) n = 0;
            if (Centesimos(n) > Centesimos(encontrada) && Centesimos(n) <= Centesimos(versao)) {
                encontrada = n;
                vencedora = chave;
            }
        }
    }

    versao = encontrada;
    // Without a versioned key, the key with the bare service name is used.
    valor = Centesimos(versao) > 0 ? m_IniParams.LeTexto(secao, vencedora) : m_IniParams.LeTexto(secao, servico);
}

void TDoxDFe::LerServicoIni(const QString& modeloDFe, const QString& uf, TDoxTipoAmbiente ambiente,
    const QString& servico, double& versao, QString& url, QString& servicoWSDL, QString& soapAction)
{
    if (modeloDFe.isEmpty()) throw EDoxDFeException(QStringLiteral("ModeloDFe não pode ser vazio"));
    if (uf.isEmpty()) throw EDoxDFeException(QStringLiteral("UF não pode ser vazia"));

    const QString arquivo = m_Configuracoes->WebServices().ResourceName();
    // For example, model CTe, UF SP and production give "CTe_SP_P"; any other environment ends in
    // "H".
    QString secao = modeloDFe + QLatin1Char('_') + uf + QLatin1Char('_')
                    + (ambiente == TDoxTipoAmbiente::taProducao ? QStringLiteral("P") : QStringLiteral("H"));

    double trabalho = versao;
    // Reads the address and then the two texts that go with it. The WSDL and SoapAction entries
    // hold the names of other sections, searched for the version found with the address.
    // LerChaveServico overwrites its version argument, so v is set again before the second search.
    auto lerSecao = [&]() {
        LerChaveServico(secao, servico, trabalho, url);
        double v = trabalho;
        LerChaveServico(m_IniParams.LeTexto(secao, QStringLiteral("WSDL")), servico, v, servicoWSDL);
        v = trabalho;
        LerChaveServico(m_IniParams.LeTexto(secao, QStringLiteral("SoapAction")), servico, v, soapAction);
    };
    lerSecao();

    QString visitadas;
    // A section without an address may point to another through its Usar key. The sections passed
    // are noted, so a chain from A to B and back to A ends in an exception instead of looping
    // forever.
    while (url.isEmpty()) {
        if (visitadas.contains(secao))
            throw EDoxDFeException(QStringLiteral("Redirecionamento circular detectado: Sessão \"%1\" no arquivo \"%2\"")
                                       .arg(secao, arquivo));
        visitadas += QLatin1Char(';') + secao;
        if (!m_IniParams.ExisteSecao(secao))
            throw EDoxDFeException(
                QStringLiteral("Sessão \"%1\", não encontrada no arquivo \"%2\"").arg(secao, arquivo));
        const QString usar = m_IniParams.LeTexto(secao, QStringLiteral("Usar"));
        if (usar.isEmpty())
            throw EDoxDFeException(
                QStringLiteral("URL para o serviço \"%1\" não encontrada na sessão \"%2\" no arquivo \"%3\"")
                    .arg(servico, secao, arquivo));
        secao = usar;
        // Starts again from the version asked, since the search in the previous section may have
        // lowered it, even to 0.
        trabalho = versao;
        lerSecao();
    }

    const QString nomeSchema = NomeServicoToNomeSchema(servico);
    if (!nomeSchema.isEmpty()) {
        double v = versao;
        // The schema search starts from the version asked, not from the service's. When it finds a
        // file, that file's version replaces the service's; otherwise the service's stands.
        if (!LocalizarArquivoSchema(nomeSchema, v).isEmpty()) trabalho = v;
    }

    // When just an unversioned address was found, the caller's version stays as it was asked.
    if (Centesimos(trabalho) > 0) versao = trabalho;
}

void TDoxDFe::LerServico(const QString& modeloDFe, const QString& uf, TDoxTipoAmbiente ambiente,
    const QString& servico, double& versao, QString& url)
{
    QString wsdl, soap;
    LerServicoIni(modeloDFe, uf, ambiente, servico, versao, url, wsdl, soap);
}

// versao is a copy here: LerServico changes it by reference and the changed copy is the result.
double TDoxDFe::LerVersaoDeParams(const QString& modeloDFe, const QString& uf, TDoxTipoAmbiente ambiente,
    const QString& servico, double versao)
{
    QString url;
    LerServico(modeloDFe, uf, ambiente, servico, versao, url);
    return versao;
}

QString TDoxDFe::LerURLDeParams(const QString& modeloDFe, const QString& uf, TDoxTipoAmbiente ambiente,
    const QString& servico, double versao)
{
    QString url;
    LerServico(modeloDFe, uf, ambiente, servico, versao, url);
    return url;
}

// ---------------------------------------------------------------- schemas e versões

QString TDoxDFe::NomeServicoToNomeSchema(const QString&) const
{
    // An empty name makes LerServicoIni skip the schema search.
    return QString();
}

// Returns the text between the version separator and ".xsd", or up to the end when there is no
// extension. If the separator were "_v", "cte_v4.00.xsd" would give "4.00".
QString TDoxDFe::ExtrairVersaoNomeSchema(const QString& arquivo) const
{
    const int p = arquivo.indexOf(m_SeparadorVersaoSchema);
    if (p < 0) return QString();
    const int inicio = p + m_SeparadorVersaoSchema.size();
    const int fim = arquivo.indexOf(QStringLiteral(".xsd"), inicio, Qt::CaseInsensitive);
    return fim < 0 ? arquivo.mid(inicio) : arquivo.mid(inicio, fim - inicio);
}

QString TDoxDFe::FormatarVersao(double versao) const
{
    return Centesimos(versao) > 0 ? VersaoComDuasCasas(versao) : QString();
}

// Accepts a comma or a point, so "3,10" gives 3.1. Text that is not a number gives 0, which the
// searches treat as no version.
double TDoxDFe::StrToVersao(const QString& texto) const
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

namespace {

// Os .xsd da pasta, em ordem, lidos uma vez por processo (cada documento
// monta um componente novo, e a pasta tem centenas de arquivos) e de novo
// quando a pasta muda: arquivo posto, tirado ou renomeado muda a data dela.
QStringList SchemasDaPasta(const QString& pasta)
{
    struct TLista {
        QString pasta;
        QDateTime modificada, alterada;
        QStringList arquivos;
    };
    static std::mutex trava;
    static std::list<TLista> listas;
    const QFileInfo info(pasta);
    // The dates are taken before the folder is listed. If it changes in between, the stored dates
    // are already old and the next call reads it again.
    const QDateTime modificada = info.lastModified();
    const QDateTime alterada = info.metadataChangeTime();
    {
        // The lock covers the search but not the reading of the folder, so a slow disk does not
        // hold up other threads. Two threads may then list the same folder; the later one replaces
        // the entry of the first.
        std::lock_guard<std::mutex> g(trava);
        for (const TLista& l : listas)
            if (l.pasta == pasta && l.modificada == modificada && l.alterada == alterada) return l.arquivos;
    }
    QStringList lista = QDir(pasta).entryList({QStringLiteral("*.xsd")}, QDir::Files);
    lista.sort();
    // An empty result is not stored, so the folder is looked at again on the next call.
    if (lista.isEmpty()) return lista;
    std::lock_guard<std::mutex> g(trava);
    listas.remove_if([&pasta](const TLista& l) { return l.pasta == pasta; });
    // New entries go to the front and, past eight folders, the one stored longest ago is dropped.
    listas.push_front({pasta, modificada, alterada, lista});
    while (listas.size() > 8) listas.pop_back();
    return lista;
}

} // namespace

// Looks for the exact file first and then for the highest version not above the one asked: with
// files for 3.00 and 4.00, asking for 3.10 gives the 3.00 file and sets versao to 3.00. When
// nothing fits, the path is empty and versao becomes 0. A folder without any schema throws.
QString TDoxDFe::LocalizarArquivoSchema(const QString& nome, double& versao)
{
    if (nome.isEmpty()) return QString();

    const QString pasta = m_Configuracoes->Arquivos().PathSchemas();
    // The list belongs to one folder, so a changed path discards it. While the path stays the
    // same, this object keeps the list it has.
    if (pasta != m_PathDeSchemas) {
        m_ListaDeSchemas.clear();
        m_PathDeSchemas = pasta;
    }
    if (m_ListaDeSchemas.isEmpty()) {
        m_ListaDeSchemas = SchemasDaPasta(pasta);
        if (m_ListaDeSchemas.isEmpty())
            throw EDoxDFeException(QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: ") + CRLF + pasta);
    }

    const QString alvo = versao != 0 ? nome + m_SeparadorVersaoSchema + FormatarVersao(versao) + QStringLiteral(".xsd")
                                     : nome + QStringLiteral(".xsd");
    for (const QString& arquivo : m_ListaDeSchemas) {
        // Folder and name are joined as they are, so PathSchemas has to end in a separator.
        if (arquivo.compare(alvo, Qt::CaseInsensitive) == 0) return pasta + arquivo;
    }

    double melhor = 0;
    QString escolhido;
    if (Centesimos(versao) > 0) {
        const QString prefixo = nome + m_SeparadorVersaoSchema;
        for (const QString& arquivo : m_ListaDeSchemas) {
            if (!arquivo.startsWith(prefixo)) continue;
            // The name is cut off first so that a separator inside it is not taken for the start
            // of the version.
            const double n = StrToVersao(ExtrairVersaoNomeSchema(arquivo.mid(nome.size())));
            if (Centesimos(n) <= 0) continue;
            if (Centesimos(n) > Centesimos(melhor) && Centesimos(n) <= Centesimos(versao)) {
                melhor = n;
                escolhido = arquivo;
            }
        }
    }
    versao = melhor;
    return escolhido.isEmpty() ? QString() : pasta + escolhido;
}

QString TDoxDFe::GetNomeModeloDFe() const
{
    return QString();
}

QString TDoxDFe::GetNameSpaceURI() const
{
    return QString();
}

// ---------------------------------------------------------------- arquivos

namespace {

// Grava num arquivo novo da mesma pasta e o troca pelo nome final (a troca é
// atômica: quem lê vê o arquivo antigo ou o novo inteiro), sem esperar os
// bytes chegarem ao disco. O novo é só do dono (0600). false com erro vazio: esta plataforma não
// troca por cima, e quem
// chama grava do jeito comum; false com erro: a gravação falhou.
bool TrocaArquivoSemSincronizar(const QString& destino, const QByteArray& dados, QString& erro)
{
#ifdef Q_OS_UNIX
    QTemporaryFile f(destino + QStringLiteral(".XXXXXX"));
    f.setAutoRemove(true);
    // The flush is part of the test because buffered bytes may fail, for instance on a full disk,
    // just when they are handed to the system.
    if (!f.open() || f.write(dados) != dados.size() || !f.flush()) {
        erro = f.errorString();
        return false;
    }
    // o documento leva dados dos clientes: só o dono lê, também o que já existia
    if (!f.setPermissions(PermissoesArquivoPrivado)) {
        erro = f.errorString();
        return false;
    }
    f.close();
    // The system's rename replaces an existing file, which QFile::rename refuses to do. Both names
    // are in the same folder, so the move does not cross file systems.
    if (::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(destino).constData()) != 0) {
        erro = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Up to here each failure path lets the destructor delete the temporary file. After the swap
    // that name is no longer ours to delete.
    f.setAutoRemove(false);
    return true;
#else
    Q_UNUSED(destino);
    Q_UNUSED(dados);
    Q_UNUSED(erro);
    return false;
#endif
}

} // namespace


// The folder comes from the name itself, then from pastaPadrao and last from PathSalvar. It
// returns false when the log handler has dealt with the error; without that, the failure leaves as
// an exception.
bool TDoxDFe::SalvarArquivo(const QString& nomeArquivo, const QString& conteudo, const QString& pastaPadrao,
    bool conteudoEhUTF8, bool sincronizar)
{
    Q_UNUSED(conteudoEhUTF8); // o texto já é Unicode: sai sempre em UTF-8
    try {
        QString nome = nomeArquivo;
        // Makes one search for the last slash enough: "docs\a.xml" splits into folder "docs/" and
        // file "a.xml".
        nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const int barra = nome.lastIndexOf(QLatin1Char('/'));
        const QString arquivo = barra >= 0 ? nome.mid(barra + 1) : nome;
        if (arquivo.isEmpty()) throw EDoxDFeException(QStringLiteral("Nome de arquivo não informado"));

        QString pasta = barra >= 0 ? nome.left(barra + 1) : QString();
        if (pasta.isEmpty()) pasta = pastaPadrao;
        if (pasta.isEmpty()) pasta = m_Configuracoes->Arquivos().PathSalvar();
        if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\'))) pasta += QLatin1Char('/');

        QString texto = conteudo;
        texto.remove(QStringLiteral("<-><->"));
        // Um texto que não declara UTF-8 perde a sua declaração e ganha a de
        // UTF-8 (os bytes gravados são sempre UTF-8).
        texto = ConverteXMLtoUTF8(texto);

        CriarPasta(pasta);
        const QByteArray dados = texto.toUtf8();
        QString erro;
        // On failure, erro tells the two cases apart: empty means the quick swap is not available
        // and QSaveFile takes over, while a message skips that attempt and goes to the exception
        // below.
        if (!sincronizar && TrocaArquivoSemSincronizar(pasta + arquivo, dados, erro)) return true;
        if (erro.isEmpty()) {
            QSaveFile f(pasta + arquivo);
            // Where no temporary file can be created in the folder, QSaveFile then writes straight
            // into the target, giving up the atomic swap.
            f.setDirectWriteFallback(true);
            if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(PermissoesArquivoPrivado)
                || f.write(dados) != dados.size() || !f.commit())
                erro = f.errorString();
            else if (!QFile::setPermissions(pasta + arquivo, PermissoesArquivoPrivado))
                erro = QStringLiteral("permissões não alteradas");
        }
        if (!erro.isEmpty())
            throw std::runtime_error(
                (QStringLiteral("Não foi possível gravar o arquivo ") + pasta + arquivo + QStringLiteral(": ") + erro)
                    .toStdString());
        return true;
    } catch (const EDoxDFeException& e) {
        if (!FazerLog(QStringLiteral("ERRO: ") + e.Mensagem())) throw;
        return false;
    } catch (const std::exception& e) {
        // GerarErro throws when no handler takes the message, so the return below is reached just
        // when one did.
        GerarErro(QStringLiteral("Erro ao salvar."), &e);
        return false;
    }
}

// ---------------------------------------------------------------- log e erros

bool TDoxDFe::FazerLog(const QString& linha)
{
    // The handler receives this flag and sets it to take charge of the message. Without a handler
    // it stays false, which callers read as a reason to throw.
    bool tratado = false;
    if (!linha.isEmpty() && OnGerarLog) OnGerarLog(linha, tratado);
    return tratado;
}

// Joins the message and the exception's own text on separate lines, logs them, and throws unless
// the log handler took charge.
void TDoxDFe::GerarErro(const QString& mensagem, const std::exception* excecao)
{
    QString m = mensagem;
    if (excecao) {
        const QString em = MensagemDaExcecao(*excecao);
        m = m.isEmpty() ? em : m + CRLF + em;
    }
    if (!FazerLog(QStringLiteral("ERRO: ") + m)) throw EDoxDFeException(m);
}

// ---------------------------------------------------------------- e-mail

void TDoxDFe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
    const QStringList& sCC, const QStringList& Anexos, QIODevice* StreamNFe, const QString& NomeArq,
    const QStringList& sReplyTo, const QStringList& sBCC)
{
    if (!m_MAIL) throw EDoxDFeException(QStringLiteral("Componente DoxMail não associado"));

    // The mail object outlives each call, so what the previous message left has to go first.
    m_MAIL->Clear();
    m_MAIL->AddAddress(sPara);
    m_MAIL->SetSubject(sAssunto);
    if (!sMensagem.isEmpty()) {
        const QString texto = sMensagem.join(CRLF) + CRLF;
        m_MAIL->SetBody(texto);
        QString simples = texto;
        // The plain text alternative is the body without its tags: "<b>Total</b>: 10" becomes
        // "Total: 10".
        simples.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        m_MAIL->SetAltBody(simples);
    }
    m_MAIL->ClearAttachments();
    if (StreamNFe) m_MAIL->AddAttachment(*StreamNFe, NomeArq);
    for (const QString& anexo : Anexos) m_MAIL->AddAttachment(anexo);
    for (const QString& cc : sCC) m_MAIL->AddCC(cc);
    for (const QString& bcc : sBCC) m_MAIL->AddBCC(bcc);
    for (const QString& r : sReplyTo) m_MAIL->AddReplyTo(r);
    // Comes last, once recipients and attachments are in place. Nothing here catches a failure, so
    // an exception from sending goes to the caller.
    m_MAIL->Send();
}
