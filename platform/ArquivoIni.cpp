/*
 * Reads, edits and rewrites INI text while keeping comments, blank lines and unrecognised lines in
 * place. Carrega splits the bytes into m_linhas and Interpreta tags the sections and keys; lookups
 * and GravaTexto then work on positions in that vector, and Conteudo joins the lines again. Edits
 * stay in memory until Salva or SalvaSoDoDono passes through Grava. Names are compared without
 * regard to case and the first match wins. File errors and unusable names throw EArquivoIni.
 */
#include "platform/ArquivoIni.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QByteArray Bom("\xEF\xBB\xBF", 3);

// Brancos das pontas de uma linha de INI: espaço e tabulação.
QString SemBrancos(const QString& texto)
{
    int ini = 0;
    int fim = texto.size();
    auto branco = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (ini < fim && branco(texto[ini])) ++ini;
    while (fim > ini && branco(texto[fim - 1])) --fim;
    return texto.mid(ini, fim - ini);
}

bool Iguais(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray QuebraDoSistema()
{
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

} // namespace

TArquivoIni::TArquivoIni() : m_quebra(QuebraDoSistema()) {}

TArquivoIni::TArquivoIni(const QString& caminho)
    : m_caminho(caminho), m_quebra(QuebraDoSistema())
{
    QFile arquivo(caminho);
    // A missing file is not an error: the object stays without lines, reads return their defaults,
    // and a later save can create the file at this path.
    if (!arquivo.exists()) return;
    if (!arquivo.open(QIODevice::ReadOnly)) {
        throw EArquivoIni(QStringLiteral("Não foi possível ler o arquivo ") + caminho +
                          QStringLiteral(": ") + arquivo.errorString());
    }
    QByteArray dados = arquivo.readAll();
    // readAll returns whatever it got before a failure, so the error is checked here; otherwise a
    // truncated text could be loaded and later saved over the full file.
    if (arquivo.error() != QFileDevice::NoError) {
        throw EArquivoIni(QStringLiteral("Não foi possível ler o arquivo ") + caminho +
                          QStringLiteral(": ") + arquivo.errorString());
    }
    Carrega(dados);
}

TArquivoIni TArquivoIni::DeTexto(const QByteArray& texto)
{
    TArquivoIni ini;
    ini.Carrega(texto);
    return ini;
}

void TArquivoIni::DefineTexto(const QByteArray& texto)
{
    Carrega(texto);
}

void TArquivoIni::Carrega(QByteArray dados)
{
    // Everything is reset first, because DefineTexto can load over an object that already holds
    // another text.
    m_linhas.clear();
    m_bom = false;
    m_quebra = QuebraDoSistema();
    m_quebraNoFim = true;
    if (dados.startsWith(Bom)) {
        m_bom = true;
        dados.remove(0, Bom.size());
    }
    const int primeira = dados.indexOf('\n');
    // The first line break decides the style for the whole file when it is written back. With
    // "a=1\r\n" the break is at index 4 and index 3 is '\r', so CRLF is kept. Text without any
    // break keeps the system default.
    if (primeira >= 0) m_quebra = (primeira > 0 && dados[primeira - 1] == '\r') ? "\r\n" : "\n";
    if (dados.isEmpty()) return;

    m_quebraNoFim = dados.endsWith('\n');
    QList<QByteArray> linhas = dados.split('\n');
    // A text ending in a break splits into one extra empty piece: "a=1\n" gives "a=1" and "".
    // Dropping it avoids a blank line growing at the end on each save.
    if (m_quebraNoFim) linhas.removeLast();
    m_linhas.reserve(linhas.size());
    for (QByteArray& linha : linhas) {
        if (linha.endsWith('\r')) linha.chop(1);
        m_linhas.push_back(Interpreta(QString::fromUtf8(linha)));
    }
}

TArquivoIni::TLinha TArquivoIni::Interpreta(const QString& texto)
{
    TLinha l;
    l.texto = texto;
    const QString limpo = SemBrancos(texto);
    if (limpo.isEmpty() || limpo.startsWith(QLatin1Char(';')) || limpo.startsWith(QLatin1Char('#'))) {
        return l;
    }
    if (limpo.startsWith(QLatin1Char('['))) {
        const int fecha = limpo.indexOf(QLatin1Char(']'));
        // A header with no closing bracket stays an ordinary line, so the keys below it still
        // belong to the section before it. Text after the bracket is ignored for the name but
        // survives in texto.
        if (fecha > 0) {
            l.tipo = TTipoLinha::Secao;
            l.nome = SemBrancos(limpo.mid(1, fecha - 1));
        }
        return l;
    }
    const int igual = limpo.indexOf(QLatin1Char('='));
    // Only the first '=' separates, so "a=b=c" gives key "a" and value "b=c". A line that starts
    // with '=' has no name and is not a key.
    if (igual > 0) {
        const QString nome = SemBrancos(limpo.left(igual));
        if (!nome.isEmpty()) {
            l.tipo = TTipoLinha::Chave;
            l.nome = nome;
            l.valor = SemBrancos(limpo.mid(igual + 1));
        }
    }
    return l;
}

int TArquivoIni::LocalizaSecao(const QString& secao) const
{
    // When a section name is repeated, only the first block is found, so keys in the later ones
    // are not reached by reads or writes.
    for (size_t i = 0; i < m_linhas.size(); ++i) {
        if (m_linhas[i].tipo == TTipoLinha::Secao && Iguais(m_linhas[i].nome, secao)) return int(i);
    }
    return -1;
}

int TArquivoIni::FimSecao(int inicioSecao) const
{
    // Returns the index just past the section: the next header, or the line count for the last
    // section. Callers use it as an exclusive limit.
    int i = inicioSecao + 1;
    while (i < int(m_linhas.size()) && m_linhas[size_t(i)].tipo != TTipoLinha::Secao) ++i;
    return i;
}

int TArquivoIni::LocalizaChave(const QString& secao, const QString& chave) const
{
    const QString nome = SemBrancos(chave);
    const int inicio = LocalizaSecao(secao);
    if (inicio < 0) return -1;
    const int fim = FimSecao(inicio);
    for (int i = inicio + 1; i < fim; ++i) {
        const TLinha& l = m_linhas[size_t(i)];
        if (l.tipo == TTipoLinha::Chave && Iguais(l.nome, nome)) return i;
    }
    return -1;
}

bool TArquivoIni::ExisteSecao(const QString& secao) const
{
    return LocalizaSecao(secao) >= 0;
}

bool TArquivoIni::ExisteChave(const QString& secao, const QString& chave) const
{
    return LocalizaChave(secao, chave) >= 0;
}

QString TArquivoIni::LeTexto(const QString& secao, const QString& chave, const QString& padrao) const
{
    const int i = LocalizaChave(secao, chave);
    return i < 0 ? padrao : m_linhas[size_t(i)].valor;
}

QStringList TArquivoIni::Chaves(const QString& secao) const
{
    QStringList chaves;
    const int inicio = LocalizaSecao(secao);
    if (inicio < 0) return chaves;
    const int fim = FimSecao(inicio);
    for (int i = inicio + 1; i < fim; ++i) {
        if (m_linhas[size_t(i)].tipo == TTipoLinha::Chave) chaves << m_linhas[size_t(i)].nome;
    }
    return chaves;
}

QStringList TArquivoIni::Secoes() const
{
    QStringList secoes;
    for (const TLinha& l : m_linhas) {
        if (l.tipo == TTipoLinha::Secao) secoes << l.nome;
    }
    return secoes;
}

int TArquivoIni::LeInteiro(const QString& secao, const QString& chave, int padrao) const
{
    const int i = LocalizaChave(secao, chave);
    if (i < 0) return padrao;
    bool ok = false;
    const int valor = m_linhas[size_t(i)].valor.toInt(&ok);
    // A value that is empty, not a number or out of int range gives the default, the same as an
    // absent key.
    return ok ? valor : padrao;
}

bool TArquivoIni::LeBool(const QString& secao, const QString& chave, bool padrao) const
{
    // Goes through the integer, so "2" reads as true, while a word such as "true" is not a number
    // and yields the default.
    return LeInteiro(secao, chave, padrao ? 1 : 0) != 0;
}

void TArquivoIni::GravaInteiro(const QString& secao, const QString& chave, int valor)
{
    GravaTexto(secao, chave, QString::number(valor));
}

void TArquivoIni::GravaBool(const QString& secao, const QString& chave, bool valor)
{
    GravaTexto(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

void TArquivoIni::GravaTexto(const QString& secao, const QString& chave, const QString& valor)
{
    const QString nome = SemBrancos(chave);
    // These characters would change the meaning of the line when read again: '=' would cut the
    // name short, '[' would make it a header, ']' would close the section name early and a break
    // would split the line in two.
    if (nome.isEmpty() || nome.contains(QLatin1Char('=')) || nome.startsWith(QLatin1Char('[')) ||
        nome.contains(QLatin1Char('\n')) || nome.contains(QLatin1Char('\r')) ||
        secao.contains(QLatin1Char(']')) || secao.contains(QLatin1Char('\n')) ||
        secao.contains(QLatin1Char('\r'))) {
        throw EArquivoIni(QStringLiteral("Chave inválida para o arquivo ") + m_caminho + QStringLiteral(": ") + chave);
    }
    QString limpo = valor;
    // A value must fit on one line, so each break character becomes a space; "a\r\nb" is stored as
    // "a", two spaces and "b".
    limpo.replace(QLatin1Char('\r'), QLatin1Char(' '));
    limpo.replace(QLatin1Char('\n'), QLatin1Char(' '));

    const int existente = LocalizaChave(secao, nome);
    if (existente >= 0) {
        TLinha& l = m_linhas[size_t(existente)];
        l.valor = SemBrancos(limpo);
        // The key keeps the spelling already in the file, not the caller's. The text holds the
        // value with its outer blanks, while valor is trimmed just as Interpreta would do on
        // reloading.
        l.texto = l.nome + QLatin1Char('=') + limpo;
        return;
    }

    TLinha nova;
    nova.tipo = TTipoLinha::Chave;
    nova.nome = nome;
    nova.valor = SemBrancos(limpo);
    nova.texto = nome + QLatin1Char('=') + limpo;

    int inicio = LocalizaSecao(secao);
    if (inicio < 0) {
        // A new section goes at the end, set apart by one blank line unless the text is empty or
        // already ends in a blank one.
        if (!m_linhas.empty() && !SemBrancos(m_linhas.back().texto).isEmpty()) {
            m_linhas.push_back(TLinha{});
        }
        TLinha cabecalho;
        cabecalho.tipo = TTipoLinha::Secao;
        cabecalho.nome = secao;
        cabecalho.texto = QLatin1Char('[') + secao + QLatin1Char(']');
        m_linhas.push_back(cabecalho);
        m_linhas.push_back(nova);
        return;
    }
    // Depois da última linha não vazia da seção (as linhas em branco que
    // separam da próxima seção continuam no lugar).
    int pos = FimSecao(inicio);
    while (pos > inicio + 1 && SemBrancos(m_linhas[size_t(pos - 1)].texto).isEmpty()) --pos;
    // With the header at 0, keys at 1 and 2, a blank at 3 and the next header at 4, pos drops from
    // 4 to 3 and the key lands right after the last one.
    m_linhas.insert(m_linhas.begin() + pos, nova);
}

QByteArray TArquivoIni::Conteudo() const
{
    QByteArray dados;
    if (m_bom) dados += Bom;
    for (size_t i = 0; i < m_linhas.size(); ++i) {
        dados += m_linhas[i].texto.toUtf8();
        // The last line gets a break only if the loaded text had one, so a file without a final
        // break is written back the same way.
        if (i + 1 < m_linhas.size() || m_quebraNoFim) dados += m_quebra;
    }
    return dados;
}

void TArquivoIni::Salva() const
{
    Grava(false);
}

void TArquivoIni::SalvaSoDoDono() const
{
    Grava(true);
}

void TArquivoIni::Grava(bool soDoDono) const
{
    constexpr QFileDevice::Permissions DoDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QSaveFile arquivo(m_caminho);
    // Numa pasta em que não se pode criar o arquivo temporário, grava direto.
    arquivo.setDirectWriteFallback(true);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        throw EArquivoIni(QStringLiteral("Não foi possível gravar o arquivo ") + m_caminho +
                          QStringLiteral(": ") + arquivo.errorString());
    }
    // As permissões vão antes do conteúdo: nem por um instante o texto fica
    // legível por outros usuários.
    if (soDoDono && !arquivo.setPermissions(DoDono)) {
        arquivo.cancelWriting();
        throw EArquivoIni(QStringLiteral("Não foi possível proteger o arquivo ") + m_caminho +
                          QStringLiteral(": ") + arquivo.errorString());
    }
    const QByteArray dados = Conteudo();
    // A short write skips commit, so when a temporary file is in use the existing file is not
    // replaced.
    if (arquivo.write(dados) != dados.size() || !arquivo.commit()) {
        throw EArquivoIni(QStringLiteral("Não foi possível gravar o arquivo ") + m_caminho +
                          QStringLiteral(": ") + arquivo.errorString());
    }
    // A troca atômica pode ter levado as permissões do arquivo antigo.
    if (soDoDono && !QFile::setPermissions(m_caminho, DoDono))
        throw EArquivoIni(QStringLiteral("Não foi possível proteger o arquivo ") + m_caminho);
}
