#pragma once
// Apoio dos testes das impressões: NFC-e/NF-e de exemplo, um componente da
// NF-e falso e a leitura de PDFs pelo poppler (pdftotext, pdfinfo).
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/nfe/pcnEventoNFe.h"
#include "fiscal/nfe/pcnInutNFe.h"
#include "fiscal/nfe/pcnNFe.h"
#include "fiscal/printouts/DoxNFeDANFeClasses.h"
#include "platform/RelatorioBandas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Componente da NF-e de teste: notas próprias, QR code e consulta fixos.
class TDoxNFeFalso : public IDoxNFeImpressao {
public:
    // The component owns its notes; tests may keep raw pointers to them as long as the entries
    // stay here.
    std::vector<std::unique_ptr<TNFe>> Notas;
    QString Quebra = QStringLiteral("|");
    QString QRCode = QStringLiteral("https://www.fazenda.sp.gov.br/nfce/qrcode?p=QRDOCOMPONENTE");
    QString Consulta = QStringLiteral("https://www.nfce.fazenda.sp.gov.br/consulta");
    // Keeps the last path GetPath returned, so that a test can look at it after printing.
    QString UltimaPasta;
    std::vector<std::unique_ptr<TInfEvento>> Eventos;
    std::vector<std::unique_ptr<TRetInfEvento>> Resultados;
    std::unique_ptr<TinutNFe> Inut;

    int QuantidadeEventos() const override { return int(Eventos.size()); }
    // at() throws std::out_of_range for a bad index, and a negative one turns into a huge size_t
    // and throws too.
    const TInfEvento* Evento(int i) const override { return Eventos.at(size_t(i)).get(); }
    const TRetInfEvento* RetEvento(int i) const override
    {
        // Results may be fewer than events: an index past the end gives null, meaning the event
        // has no result yet.
        return size_t(i) < Resultados.size() ? Resultados[size_t(i)].get() : nullptr;
    }
    // Null until a test sets Inut.
    const TinutNFe* InutNFe() const override { return Inut.get(); }

    int QuantidadeNotas() const override { return int(Notas.size()); }
    TNFe& Nota(int i) override { return *Notas.at(size_t(i)); }
    QString QuebradeLinha() const override { return Quebra; }
    QString GetURLQRCode(TNFe&) override { return QRCode; }
    QString GetURLConsulta(int, TDoxTipoAmbiente, double) override { return Consulta; }
    QString NomeModeloDFe() const override { return QStringLiteral("NFCe"); }
    bool EmissaoPathNFe() const override { return false; }
    bool AdicionarLiteral() const override { return true; }
    QString GetPath(const QString& pasta, const QString& literal, const QString& CNPJ, const QString& IE, const QDate&,
        const QString& modelo) override
    {
        // The date plays no part and nothing is inserted after pasta, which must bring its own
        // slash. For example, "x/", "11222333000181", "123456789012", "NFCe" and an empty modelo
        // give "x/11222333000181/123456789012/NFCe/".
        UltimaPasta = pasta + CNPJ + QLatin1Char('/') + IE + QLatin1Char('/') + literal + modelo + QLatin1Char('/');
        return UltimaPasta;
    }
};

// Chave válida de 44 dígitos para o número e o modelo dados.
inline QString ChaveTeste(int numero, int modelo = 65)
{
    // Only numero and modelo vary, so equal arguments give equal keys. The CNPJ is the issuer's in
    // NFCeTeste, which keeps key and note in agreement.
    return MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1, QDateTime(QDate(2026, 3, 10), QTime(10, 0)),
        numero, 1, 12345678, modelo);
}

// NFC-e autorizada de uma venda: dois itens, desconto no segundo, dinheiro e cartão.
inline std::unique_ptr<TNFe> NFCeTeste(int numero = 1234)
{
    auto n = std::make_unique<TNFe>();
    n->infNFe.ID = QStringLiteral("NFe") + ChaveTeste(numero);
    n->infNFe.Versao = 4.0;
    n->Ide.cUF = 35;
    n->Ide.mod = 65;
    n->Ide.serie = 1;
    n->Ide.nNF = numero;
    n->Ide.dEmi = QDateTime(QDate(2026, 3, 10), QTime(10, 15, 30));
    n->Ide.tpAmb = TDoxTipoAmbiente::taProducao;
    n->Ide.tpEmis = TDoxTipoEmissao::teNormal;
    n->Emit.CNPJCPF = QStringLiteral("11222333000181");
    n->Emit.xNome = QStringLiteral("MERCADO BOM PRECO LTDA");
    n->Emit.xFant = QStringLiteral("BOM PRECO");
    n->Emit.IE = QStringLiteral("123456789012");
    n->Emit.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    n->Emit.EnderEmit.nro = QStringLiteral("100");
    n->Emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    n->Emit.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    n->Emit.EnderEmit.UF = QStringLiteral("SP");
    n->Emit.EnderEmit.CEP = 1310100;
    n->Emit.EnderEmit.fone = QStringLiteral("1133334444");
    // Fills one item; vProd is the gross amount, quantity times unit price, and the discount is
    // kept apart in vDesc.
    auto item = [&](int nItem, const QString& cod, const QString& desc, double qtd, double unit, Currency desconto) {
        TDetCollectionItem& d = n->Det.New();
        d.Prod.nItem = nItem;
        d.Prod.cProd = cod;
        d.Prod.cEAN = QStringLiteral("SEM GTIN");
        d.Prod.xProd = desc;
        d.Prod.uCom = QStringLiteral("UN");
        d.Prod.qCom = Currency::DeDouble(qtd);
        d.Prod.vUnCom = unit;
        d.Prod.vProd = Currency::DeDouble(qtd * unit);
        d.Prod.vDesc = desconto;
    };
    item(1, QStringLiteral("001"), QStringLiteral("ARROZ TIPO 1 5KG"), 2, 25.90, Currency());
    item(2, QStringLiteral("002"), QStringLiteral("FEIJAO CARIOCA 1KG"), 1, 8.50, Currency(1));
    TICMSTot& t = n->Total.ICMSTot;
    // The totals are written by hand and must follow the items: 2 x 25.90 + 8.50 = 60.30, less the
    // discount of 1.00, gives 59.30.
    t.vProd = Currency::DeDouble(60.30);
    t.vDesc = Currency(1);
    t.vNF = Currency::DeDouble(59.30);
    t.vTotTrib = Currency::DeDouble(12.34);
    TpagCollectionItem& p1 = n->pag.New();
    p1.tPag = TtPag::tPag01;
    p1.vPag = Currency(50);
    TpagCollectionItem& p2 = n->pag.New();
    p2.tPag = TtPag::tPag03;
    p2.tBand = TtBand::tBand01;
    p2.vPag = Currency::DeDouble(12.30);
    // Payments of 50.00 and 12.30 add up to 62.30; less 3.00 of change, that is the note's 59.30.
    n->pag.vTroco = Currency(3);
    n->procNFe.nProt = QStringLiteral("135260000012345");
    n->procNFe.dhRecbto = QDateTime(QDate(2026, 3, 10), QTime(10, 15, 40));
    n->procNFe.cStat = 100;
    // Carries the same key as infNFe.ID, so a changed numero reaches both.
    n->infNFeSupl.qrCode = QStringLiteral("https://www.fazenda.sp.gov.br/nfce/qrcode?p=") + ChaveTeste(numero) +
                           QStringLiteral("|2|1|1|ABCDEF");
    n->infNFeSupl.urlChave = QStringLiteral("https://www.fazenda.sp.gov.br/nfce/consulta");
    return n;
}

// Com BALVEX_IMPRESSOS_SAIDA definida, o PDF é copiado para essa pasta (para
// ver as páginas como imagem: scripts/impressos-png.sh).
inline void GuardaParaVer(const QString& arquivo, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("BALVEX_IMPRESSOS_SAIDA");
    // Without the variable this does nothing, so ordinary runs leave no copies behind.
    if (pasta.isEmpty()) return;
    QDir().mkpath(pasta);
    const QString destino = QDir(pasta).filePath(nome);
    // QFile::copy does not overwrite, so a copy from an earlier run has to go first.
    QFile::remove(destino);
    QFile::copy(arquivo, destino);
}

// Texto do objeto de nome dado nas páginas, ou "<ausente>".
inline QString TextoDoObjeto(const TRelatorioPreparado& r, const QString& nome)
{
    // Pages and items are searched in order and the first match wins; when a name is repeated, as
    // in headers on several pages, the later ones are not seen.
    for (const TPaginaPreparada& p : r.Paginas)
        for (const TItemPreparado& i : p.Itens)
            if (i.Objeto.Nome == nome) return i.Texto;
    return QStringLiteral("<ausente>");
}

// Texto de um PDF pelo pdftotext (layout bruto, na ordem do desenho).
inline QString TextoPDF(const QString& arquivo)
{
    QProcess p;
    // The final "-" sends the text to standard output, where it is read back as UTF-8.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), arquivo, QStringLiteral("-")});
    // Waits up to 30 seconds; if the tool cannot start, the output read is an empty string.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// NF-e (modelo 55) autorizada para os DANFE em A4: destinatário e itens simples.
inline std::unique_ptr<TNFe> NFeTeste(int numero = 4321, int itens = 2)
{
    auto n = NFCeTeste(numero);
    // Rebuilt because NFCeTeste used a model 65 key.
    n->infNFe.ID = QStringLiteral("NFe") + ChaveTeste(numero, 55);
    n->Ide.mod = 55;
    n->Ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    n->Ide.tpNF = TTipoNFe::tnSaida;
    n->Dest.CNPJCPF = QStringLiteral("11444777000161");
    n->Dest.xNome = QStringLiteral("CLIENTE EXEMPLO SA");
    n->Dest.EnderDest.xLgr = QStringLiteral("AV PAULISTA");
    n->Dest.EnderDest.nro = QStringLiteral("1000");
    n->Dest.EnderDest.xMun = QStringLiteral("SAO PAULO");
    n->Dest.EnderDest.UF = QStringLiteral("SP");
    // NFCeTeste already brings two items, so this adds from the third on, and an itens below 2
    // still leaves two. The totals keep the NFCeTeste values whatever itens is.
    while (n->Det.Count() < itens) {
        TDetCollectionItem& d = n->Det.New();
        // Count() already includes the item just added: the third gets nItem 3, code "103" and
        // "ITEM 3".
        d.Prod.nItem = n->Det.Count();
        d.Prod.cProd = QString::number(100 + n->Det.Count());
        d.Prod.xProd = QStringLiteral("ITEM %1").arg(n->Det.Count());
        d.Prod.uCom = QStringLiteral("UN");
        d.Prod.qCom = Currency(1);
        d.Prod.vUnCom = 1;
        d.Prod.vProd = Currency(1);
    }
    // Drops the QR code and consultation address inherited from the NFC-e.
    n->infNFeSupl = TinfNFeSupl();
    return n;
}

// Saída do pdfinfo.
inline QString InfoPDF(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {arquivo});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Os trechos aparecem no texto nesta ordem.
inline bool EmOrdem(const QString& texto, const QStringList& trechos, QString* faltou = nullptr)
{
    // Each search starts where the previous match ended, so matches cannot overlap and a repeated
    // excerpt must occur twice. With "b a" and the excerpts "a", "b", "a" is found at 2, "b" is
    // then sought from 3, and the result is false with faltou set to "b". An empty list gives
    // true, and faltou is left alone on success.
    qsizetype pos = 0;
    for (const QString& t : trechos) {
        const qsizetype achado = texto.indexOf(t, pos);
        if (achado < 0) {
            if (faltou) *faltou = t;
            return false;
        }
        pos = achado + t.size();
    }
    return true;
}

// Sem impressora a impressão vira um PDF só na pasta dos impressos, com os
// trechos no texto, e o aviso cita o arquivo.
inline void ConfereImpressoSemImpressora(const QStringList& pdfs, const QStringList& avisos, const QStringList& trechos)
{
    // Stops here unless there is exactly one PDF, since first() needs a non-empty list. ASSERT_EQ
    // leaves only this function; the calling test goes on.
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(QLatin1Char(' ')).toStdString();
    const QString texto = TextoPDF(pdfs.first());
    // On failure, shows the missing excerpt and the first 600 characters of the PDF text.
    for (const QString& t : trechos) EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.left(600).toStdString();
    ASSERT_EQ(avisos.size(), 1);
    // The notice shows the path with the platform's own separators, so the name is converted
    // before comparing.
    EXPECT_TRUE(avisos.first().contains(QDir::toNativeSeparators(pdfs.first()))) << avisos.first().toStdString();
    EXPECT_TRUE(avisos.first().contains(QStringLiteral("Não há impressora instalada"))) << avisos.first().toStdString();
}
