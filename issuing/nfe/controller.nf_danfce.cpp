#include "issuing/nfe/controller.nf_fluxos.h"

#include "data/QuorEstacao.h"

#include <QSaveFile>

namespace ControleNF {

// O DANFCe de uma NFC-e "a entregar": uma marca nesta máquina (a estação que
// atende o consumidor) posta antes de a nota ir à SEFAZ ou ser assinada em
// contingência e tirada quando a nota termina (autorizada, em contingência,
// rejeitada, cancelada ou inutilizada). Uma marca que sobra é de um programa
// que parou no meio (queda, fechado à força), ou de uma nota ainda sem
// desfecho: a partida retoma a nota e oferece o DANFCe.
QString PastaDANFCeAEntregar()
{
    return QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/a-entregar"));
}

QString MarcaDANFCe(int idNF)
{
    return QDir(PastaDANFCeAEntregar()).filePath(QString::number(idNF));
}

void PoeMarcaDANFCe(int idNF)
{
    if (idNF <= 0) return;
    // A marca não gravada vai para o log: a nota sem desfecho é retomada na
    // partida pelo banco, mas o DANFCe de uma nota que terminar depois de uma
    // queda não seria oferecido.
    QString falha;
    if (!QDir().mkpath(PastaDANFCeAEntregar())) {
        falha = QStringLiteral("a pasta %1 não pôde ser criada").arg(PastaDANFCeAEntregar());
    } else {
        // O ID, a estação e o computador em que a venda foi feita: a pasta
        // copiada leva a marca, e na cópia ela não é daquele caixa.
        QFile marca(MarcaDANFCe(idNF));
        const QByteArray texto = QByteArray::number(idNF) + '\n' + MarcaDestaEstacao();
        if (!marca.open(QIODevice::WriteOnly) || marca.write(texto) < 0 || !marca.flush())
            falha = marca.errorString();
        marca.close();
        if (falha.isEmpty() && marca.error() != QFileDevice::NoError) falha = marca.errorString();
    }
    if (!falha.isEmpty())
        RegistraErrosLog(QStringLiteral("DANFCe a entregar"),
                         QStringLiteral("A marca do DANFCe da NF %1 não foi gravada: %2").arg(idNF).arg(falha));
}

void TiraMarcaDANFCe(int idNF)
{
    if (idNF > 0) QFile::remove(MarcaDANFCe(idNF));
}

namespace {

QByteArray TextoDoArquivo(const QString& caminho)
{
    QFile marca(caminho);
    return marca.open(QIODevice::ReadOnly) ? marca.read(4096) : QByteArray();
}

QByteArray TextoDaMarcaDANFCe(int idNF)
{
    return TextoDoArquivo(MarcaDANFCe(idNF));
}

// As pastas de marcas desta instalação (o que o consumidor ainda não recebeu).
QStringList PastasDeMarcas()
{
    return {PastaDANFCeAEntregar(), PastaVendasSemNFCe(), PastaSubstitutasNaoGeradas()};
}

} // namespace

bool MarcaDANFCeDeOutraEstacao(int idNF)
{
    return MarcaDeOutraEstacao(TextoDaMarcaDANFCe(idNF));
}

bool MarcaDANFCeDestaMaquina(int idNF)
{
    return MarcaDestaMaquinaNoTexto(TextoDaMarcaDANFCe(idNF));
}

QString PastaMarcasDeOutrasEstacoes()
{
    return QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/de-outras-estacoes"));
}

bool GuardaMarcaDANFCeDeOutraEstacao(int idNF)
{
    const QString pasta = PastaMarcasDeOutrasEstacoes();
    if (!QDir().mkpath(pasta)) return false;
    const QString destino = QDir(pasta).filePath(QString::number(idNF));
    // Uma guardada antes com o mesmo ID fica como está: esta fica onde está.
    return !QFile::exists(destino) && QFile::rename(MarcaDANFCe(idNF), destino);
}

void CarimbaMarcasDaPasta(const QString& idAnterior)
{
    if (idAnterior.trimmed().isEmpty()) return;
    // A marca que não diz a estação é da identidade que a pasta tinha até
    // agora (a pasta as trouxe com ela): ela passa a dizê-lo, e esta
    // instalação, com a identidade nova, não a toma por sua.
    for (const QString& pasta : PastasDeMarcas()) {
        const QDir d(pasta);
        for (const QString& nome : d.entryList(QDir::Files)) {
            const QString caminho = d.filePath(nome);
            QByteArray texto = TextoDoArquivo(caminho);
            if (!EstacaoDaMarca(texto).isEmpty()) continue;
            if (!texto.isEmpty() && !texto.endsWith('\n')) texto += '\n';
            texto += (QStringLiteral("ESTACAO=") + idAnterior.trimmed() + QLatin1Char('\n')).toUtf8();
            QSaveFile arquivo(caminho);
            if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(texto) != texto.size() || !arquivo.commit())
                RegistraErrosLog(QStringLiteral("Marcas da pasta"),
                                 QStringLiteral("A marca %1 não recebeu a estação dela (%2): %3")
                                     .arg(caminho, idAnterior, arquivo.errorString()));
        }
    }
}

// A nota ainda não terminou: uma versão dela saiu fora da contingência e
// segue sem desfecho (a SEFAZ pode tê-la), ou o banco não pôde dizer.
bool NotaSemDesfecho(int idNF)
{
    try {
        return NFAguardandoConfirmacao(idNF);
    } catch (const std::exception&) {
        return true;
    }
}

// A venda fechada no caixa cuja NFC-e não pôde ser gerada (a numeração presa
// por outra estação além das esperas, um erro de leitura): uma marca nesta
// máquina, com o CPF/CNPJ digitado no caixa dentro, até a venda ter a nota. A
// partida oferece a emissão dela em contingência.
QString PastaVendasSemNFCe()
{
    return QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/vendas-sem-nfce"));
}

void PoeMarcaVendaSemNFCe(int idVenda, const QString& documento)
{
    if (idVenda <= 0 || !QDir().mkpath(PastaVendasSemNFCe())) return;
    QFile marca(QDir(PastaVendasSemNFCe()).filePath(QString::number(idVenda)));
    // O documento na primeira linha; depois, a estação que fechou a venda.
    if (marca.open(QIODevice::WriteOnly))
        marca.write(Tools->LimpaDoc(documento).toUtf8() + '\n' +
                    (QStringLiteral("ESTACAO=") + IdDaEstacao() + QLatin1Char('\n')).toUtf8());
}

void TiraMarcaVendaSemNFCe(int idVenda)
{
    if (idVenda > 0) QFile::remove(QDir(PastaVendasSemNFCe()).filePath(QString::number(idVenda)));
}

// O que a própria venda precisa corrigir antes de ter a nota (vazio também
// com o banco fora do ar: quem chama segue como antes).
QString RecusaDaVenda(int idVenda)
{
    try {
        if (QString paga = RecusaDaVendaPagaAMais(idVenda); !paga.isEmpty()) return paga;
        TQuorDB db;
        const QString estornada = RecusaDaVendaEstornada(db, idVenda, false);
        return estornada.isEmpty() ? QString()
                                   : estornada + QStringLiteral(" Se a nota deve sair mesmo assim, gere-a pela lista "
                                                                "de vendas (Gerar NFC 65), que pergunta antes.");
    } catch (const std::exception&) {
        return QString();
    }
}

// As vendas marcadas (ID -> documento do consumidor), em ordem.
std::vector<std::pair<int, QString>> MarcasVendasSemNFCe()
{
    std::vector<std::pair<int, QString>> vendas;
    const QDir pasta(PastaVendasSemNFCe());
    for (const QString& n : pasta.entryList(QDir::Files, QDir::Name)) {
        bool ok = false;
        const int id = n.toInt(&ok);
        if (!ok || id <= 0) continue;
        const QByteArray texto = TextoDoArquivo(pasta.filePath(n));
        // A venda de outra estação (a pasta copiada de lá) fica com ela.
        if (MarcaDeOutraEstacao(texto)) continue;
        QString documento = QString::fromUtf8(texto).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (documento.contains(QLatin1Char('='))) documento.clear();
        vendas.emplace_back(id, documento);
    }
    std::sort(vendas.begin(), vendas.end());
    return vendas;
}

// Os IDs das NF marcadas numa pasta de marcas (um arquivo vazio por NF,
// com o ID como nome), em ordem.
std::vector<int> IdsDasMarcas(const QString& pasta)
{
    std::vector<int> ids;
    for (const QString& n : QDir(pasta).entryList(QDir::Files, QDir::Name)) {
        bool ok = false;
        const int id = n.toInt(&ok);
        if (ok && id > 0) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Só as desta estação: a marca de outra (a pasta copiada de lá) nunca é
// tomada, impressa nem apagada daqui.
std::vector<int> MarcasDANFCe()
{
    std::vector<int> ids;
    for (const int id : IdsDasMarcas(PastaDANFCeAEntregar()))
        if (!MarcaDANFCeDeOutraEstacao(id)) ids.push_back(id);
    return ids;
}

// A venda do caixa cuja NFC-e substituta não pôde ser gerada: uma marca nesta
// máquina com o ID da primeira NFC-e (a que ficou sem desfecho), até a venda
// ter o documento do consumidor. A partida a consulta e, sem autorização,
// oferece a substituta de novo.
QString PastaSubstitutasNaoGeradas()
{
    return QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/substitutas-nao-geradas"));
}

bool PoeMarcaSubstitutaNaoGerada(int idPrimeira)
{
    if (idPrimeira <= 0 || !QDir().mkpath(PastaSubstitutasNaoGeradas())) return false;
    QFile marca(QDir(PastaSubstitutasNaoGeradas()).filePath(QString::number(idPrimeira)));
    return marca.open(QIODevice::WriteOnly) &&
           marca.write((QStringLiteral("ESTACAO=") + IdDaEstacao() + QLatin1Char('\n')).toUtf8()) >= 0 &&
           marca.flush();
}

void TiraMarcaSubstitutaNaoGerada(int idPrimeira)
{
    if (idPrimeira > 0) QFile::remove(QDir(PastaSubstitutasNaoGeradas()).filePath(QString::number(idPrimeira)));
}

std::vector<int> MarcasSubstitutasNaoGeradas()
{
    std::vector<int> ids;
    for (const int id : IdsDasMarcas(PastaSubstitutasNaoGeradas()))
        if (!MarcaDeOutraEstacao(
                TextoDoArquivo(QDir(PastaSubstitutasNaoGeradas()).filePath(QString::number(id)))))
            ids.push_back(id);
    return ids;
}

} // namespace ControleNF

QString RegistraEstacaoNaPartida(TQuorDB& db)
{
    QString anterior;
    const QString aviso = RegistraEstacao(db, &anterior);
    // A pasta é uma cópia: as marcas que ela trouxe são da outra estação e
    // ficam na pasta, com a estação delas, sem que esta as tome.
    if (!aviso.isEmpty()) ControleNF::CarimbaMarcasDaPasta(anterior);
    return aviso;
}
